#pragma once
// The embedded Java VM that runs the desktop flavour of the activity class
// com/quorvane/pelagor/AppActivity.
//
// `startJava` creates the VM with the invocation API (small heap, one GC thread; a process can
// create only one), loads the activity class from `classpath`, registers the host's native
// method on it and hands the VM to engine::JniHelper. Without a usable VM it logs one clear
// line and returns false; the game still runs and every bridge call logs that no Java VM is
// present. An activity class without the host's native method still works: the bridge calls
// it as usual and only the desktop services are lost (one log line).
//
// Each call the activity hands over is written to the trace (kind "java") and served:
// "submitscore" adds the total to the local leaderboard kept in `leaderboardPath`;
// "showLeaderboards" and "PR_POLICY" go to the call handler (the desktop's overlays).
// "boardLog" from the activity's board client (OnlineBoard.h) is a line of the debug log,
// "board: TEXT", not a call: it is not traced as one.

#include <functional>
#include <string>
#include <vector>

namespace host {

struct LeaderboardEntry {
    int score = 0;
    std::string when;  // ISO date and time of the submission
};

bool startJava(const std::string& classpath, const std::string& leaderboardPath);
bool isJavaRunning();
// The default classpath: the jar built next to the executable (or the installed one).
std::string defaultActivityClasspath(const std::string& executableDir);

// Once the render thread (the one that runs the game) has said so, calls the activity makes
// from threads of its own wait in order until the render thread runs them, traced and served
// like the others; a "submitscore" from such a thread answers "queued". The runner calls
// runQueuedJavaCalls once a frame and once more before the trace closes. Until then every
// call is served on the thread it comes from.
void setJavaRenderThread();
void runQueuedJavaCalls();

using JavaCallHandler = std::function<void(const std::string& method, const std::vector<std::string>& args)>;
// Called on the render thread after the call has been traced; replaces the previous handler.
void setJavaCallHandler(JavaCallHandler handler);
// Called on the render thread after each "submitscore" has been served (the online board
// queues the session's replay there); replaces the previous listener, empty removes it.
void setSubmitScoreListener(std::function<void()> listener);
// Highest first.
std::vector<LeaderboardEntry> localLeaderboard();

}  // namespace host
