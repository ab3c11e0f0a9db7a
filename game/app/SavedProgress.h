#pragma once
// Saved progress in the engine's key-value store. This is the one place that names the keys;
// screens read a key when they need the value and write a changed value back at once.
//
//   "InitFirst"        bool  progress has been seeded (first launch)
//   "IsFirstAttttttt"  int   the sound switch has been seeded (first main menu)
//   "SoundOn"          bool  background music on
//   "CCC_Level"        int   level to play next: 1..21 levelled, 22 infinite
//   "CCC_Bullet1"      int   bullets in the magazine
//   "CCC_Score1".."CCC_Score22"  int  best hunted count per level
//   "CCC_TotalScore"   int   highest total ever computed

#include <cstdint>
#include <string>
#include <vector>

namespace progress {

inline constexpr const char* kInitFirst = "InitFirst";
inline constexpr const char* kIsFirst = "IsFirstAttttttt";
inline constexpr const char* kSoundOn = "SoundOn";
inline constexpr const char* kLevel = "CCC_Level";
inline constexpr const char* kBullets = "CCC_Bullet1";
inline constexpr const char* kTotalScore = "CCC_TotalScore";
inline constexpr int kMagazine = 15;
inline constexpr int kLevelCount = 22;  // 21 levelled hunts and the infinite hunt

// "CCC_Score" followed by `level` in decimal.
std::string ScoreKey(int level);
// Every saved key, in the order of the table above (the score keys by level).
const std::vector<std::string>& AllKeys();

// At launch: on the launch that finds "InitFirst" false, writes it true, then 15 bullets, then level 1.
void SeedFirstRun();
// While the main menu is built: when "IsFirstAttttttt" reads 0, writes 1, then "SoundOn" true.
void SeedSoundSwitch();
// Writes `hunt` to the level's score key when it is strictly greater than the stored best.
// Bests, the level reached and the total only rise (Store::raiseInt): a higher value another
// program or game wrote meanwhile stays. Only the reset writes them exactly.
void UpdateBestScore(int level, std::int32_t hunt);
// The progress reset behind both reset buttons: stop effects, click, level 1, 15 bullets,
// all 22 scores 0, and the message box "Game reset succesfully" titled "Pelagor".
void ResetProgress();

}  // namespace progress
