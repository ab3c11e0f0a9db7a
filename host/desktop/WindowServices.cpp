// What the desktop window does for the activity and the player beside drawing the frame: the
// activity's calls (the leaderboard, the privacy policy in a browser or as text), screenshots
// and replays saved by key. What they do is in WindowPlatform.h.

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "host/java/JavaHost.h"
#include "host/java/OnlineBoard.h"
#include "host/common/OutputCheck.h"
#include "host/common/Paths.h"
#include "host/common/Quote.h"
#include "host/common/SafeFile.h"
#include "host/desktop/WindowPlatform.h"
#include "platform/sdl/SdlRenderer.h"

extern char** environ;

namespace host {

namespace {
const char* const kPolicyName = "privacy_policy.html";

// "<folder>/pelagor-<local date and time><extension>", with "-1", "-2", ... after the time when
// a file of that name is already there (two saves in one second).
std::filesystem::path freshStampedPath(const std::string& folder, const char* extension) {
    const std::string stamp = localTimeStamp();
    for (int n = 0;; ++n) {
        std::string name = "pelagor-";
        name += stamp;
        if (n) {
            name += '-';
            name += std::to_string(n);
        }
        name += extension;
        std::filesystem::path path = std::filesystem::path(folder) / name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return path;
    }
}
}  // namespace

void WindowPlatform::onJavaCall(const std::string& method, const std::vector<std::string>& args) {
    (void)args;
    if (!overlays_) return;
    if (method == "showLeaderboards") showLeaderboard();
    else if (method == "PR_POLICY")
        openPolicy();
}

// The online board as the board client last fetched it (it fetches again now, for the next
// look), or the local one with a line saying why.
void WindowPlatform::showLeaderboard() {
    std::optional<OnlineBoard> online;
    if (settings_.board) {
        online = onlineBoard();
        if (online) refreshOnlineBoard();
    }
    std::string line = leaderboardSourceLine(online, settings_.board);
    if (online && online->fetched) overlays_->showOnlineLeaderboard(std::move(*online), std::move(line));
    else
        overlays_->showLeaderboard(localBest(localLeaderboard()), std::move(line));
}

BoardSettings WindowPlatform::boardSettings() const {
    const std::string data = userDataDir();
    if (data.empty()) return {};
    DesktopSettings saved;
    // open() reads the file again and names what it skips; once is enough.
    loadDesktopSettings((std::filesystem::path(data) / "desktop.conf").string(), saved, false);
    return BoardSettings{saved.board, saved.boardServer, saved.boardName};
}

void WindowPlatform::openPolicy() {
    policyPath_ = engine::resourcePath(kPolicyName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(policyPath_, ec)) {
        engine::warnLine("window: the privacy policy '%s' is missing", policyPath_.c_str());
        overlays_->showPage("Privacy Policy", {"The privacy policy page is missing from this installation."});
        return;
    }
    if (browser_ > 0) return;  // the browser is opening it already
    // No shell: the path goes to xdg-open as one argument, whatever it contains.
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), policyPath_.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        engine::logLine("window: cannot start xdg-open (%s); showing the privacy policy here", std::strerror(spawned));
        showPolicyText();
        return;
    }
    browser_ = pid;
    engine::logLine("window: opening the privacy policy with xdg-open");
}

void WindowPlatform::showPolicyText() {
    std::ifstream in(policyPath_, std::ios::binary);
    std::stringstream html;
    html << in.rdbuf();
    PageText page = htmlToText(html.str());
    // The page's own heading usually repeats its title, which the panel shows already.
    if (!page.paragraphs.empty() && page.paragraphs.front() == page.title) page.paragraphs.erase(page.paragraphs.begin());
    overlays_->showPage(page.title.empty() ? "Privacy Policy" : page.title, std::move(page.paragraphs));
}

void WindowPlatform::reapBrowser() {
    if (browser_ <= 0) return;
    int status = 0;
    const pid_t done = ::waitpid(browser_, &status, WNOHANG);
    if (done == 0) return;
    browser_ = -1;
    if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        engine::logLine("window: xdg-open could not show the privacy policy; showing it here");
        if (overlays_) showPolicyText();
    }
}

// Drawn into a folder of its own beside the name, then renamed to it (SafeFile.h): a file or a
// link already at the name is left as it is, and the shot is not saved. A shot that is not
// saved says so, on stderr and in a toast.
std::string WindowPlatform::saveScreenshot() {
    if (!renderer_ || screenshotDir_.empty()) {
        engine::logLine("window: screenshot: no data folder is known");
        return {};
    }
    const std::filesystem::path path = freshStampedPath(screenshotDir_, ".png");
    const auto write = [this](const std::string& temp, std::string& error) {
        std::string said;
        if (renderer_->saveScreenshot(temp, said)) return true;
        error = "the picture could not be written: " + quoted(said, kQuotedPathChars);
        return false;
    };
    const auto check = [&](int fd) {
        const std::string whole = checkWholePng(fd, path.string());
        return whole.empty() ? checkOpenedOutput(fd, {"the screenshot", path.string()}, {}) : whole;
    };
    std::string error;
    PlacedWrite result;
    if (!makeParentDir(path.string(), error) || !writeFileInPlace(path.string(), false, write, check, result)) {
        if (error.empty()) error = result.error;
        engine::warnLine("window: screenshot not saved: %s", error.c_str());
        showToast("Screenshot not saved: " + error);
        return {};
    }
    engine::logLine("window: screenshot saved to %s", quotedPath(path.string()).c_str());
    showToast("Screenshot saved: " + path.filename().string());
    return path.string();
}

// A name of its own per second, like the screenshots'; written whole (SafeFile.h), so a
// replay is never left half-saved.
std::string WindowPlatform::saveReplay() {
    if (!replaySource_) return {};
    if (replayDir_.empty()) {
        engine::warnLine("window: replay: no data folder is known");
        showToast("No replay saved: no data folder is known");
        return {};
    }
    const std::filesystem::path path = freshStampedPath(replayDir_, ".replay");
    std::string error;
    if (!makeParentDir(path.string(), error) || !replaceFile(path.string(), replaySource_(), error)) {
        engine::warnLine("window: replay: %s", error.c_str());
        showToast("No replay saved: " + error);
        return {};
    }
    engine::logLine("window: replay saved to %s", path.c_str());
    showToast("Replay saved: " + path.filename().string());
    return path.string();
}

}  // namespace host
