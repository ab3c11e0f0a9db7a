/*
 * Seeds, raises and resets the progress kept in the engine's store. Two separate markers guard the
 * seeding, so each seed runs once and later launches keep the player's values. Level and score
 * loops share `kLevelCount` and `ScoreKey`, which keeps the key list and the reset in step.
 */
#include "game/app/SavedProgress.h"

#include "engine/Audio.h"
#include "engine/MessageBox.h"
#include "engine/Store.h"

namespace progress {

std::string ScoreKey(int level) { return "CCC_Score" + std::to_string(level); }

const std::vector<std::string>& AllKeys() {
    // Built on the first call and reused after that: 5 fixed keys, 22 score keys and the total
    // make 28.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all{kInitFirst, kIsFirst, kSoundOn, kLevel, kBullets};
        for (int level = 1; level <= kLevelCount; ++level) all.push_back(ScoreKey(level));
        all.push_back(kTotalScore);
        return all;
    }();
    return keys;
}

void SeedFirstRun() {
    engine::Store& store = engine::store();
    if (store.getBool(kInitFirst)) return;
    store.setBool(kInitFirst, true);
    store.setInt(kBullets, kMagazine);
    store.setInt(kLevel, 1);
}

void SeedSoundSwitch() {
    engine::Store& store = engine::store();
    if (store.getInt(kIsFirst) != 0) return;
    store.setInt(kIsFirst, 1);
    store.setBool(kSoundOn, true);
}

void UpdateBestScore(int level, std::int32_t hunt) {
    engine::Store& store = engine::store();
    const std::string key = ScoreKey(level);
    // An equal count writes nothing: with 7 stored, a hunt of 7 is skipped and one of 9 raises the
    // best.
    if (hunt > store.getInt(key)) store.raiseInt(key, hunt);
}

void ResetProgress() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.stopAllEffects();
    audio.playEffect("buttonclick12.mp3", false, 1.0f, 0.0f, 1.0f);

    engine::Store& store = engine::store();
    // Plain `setInt` is needed here, because `raiseInt` would never lower a stored value.
    store.setInt(kLevel, 1);
    store.setInt(kBullets, kMagazine);
    for (int level = 1; level <= kLevelCount; ++level) store.setInt(ScoreKey(level), 0);

    // The total, the sound switch and both first-run markers survive a reset.
    engine::showMessageBox("Game reset succesfully", "Pelagor");
}

}  // namespace progress
