#pragma once
// Where the game's buttons stand, in design pixels (the 1024 x 768 layout the screens are drawn
// for; origin bottom left, y up), and the script lines that tap them. On a 1024 x 768 window a
// design point is the window point; elsewhere the layout maps it (per axis for the menus'
// buttons and the hunt's controls, uniformly for the gun column and the bullet box).
//
//     game.run("wait 1\n" + design::kTapPlay + "wait 1\n" + design::kTapUpperGun + "wait 3\n");
//
// Header only, for every test folder.

#include <string>

namespace design {

struct Point {
    int x, y;
};

// Main menu (the buttons' centres; the smallest is 80 x 80 pixels).
inline constexpr Point kPlay{578, 135};
inline constexpr Point kSound{940, 700};
inline constexpr Point kLeaderboard{240, 100};
inline constexpr Point kPrivacy{50, 710};
// Gun selection: back (130 x 70 at scale 0.8) and reset (130 x 70); the gun pictures are
// 700 x 230 and centred at x 512: the first on-screen gun stands at height 395, the second at 140.
inline constexpr Point kGunBack{155, 700};
inline constexpr Point kGunReset{869, 700};
inline constexpr Point kUpperGun{512, 395};
inline constexpr Point kLowerGun{512, 140};
// A hunt: the fire button and the bullet box (a tap on it reloads).
inline constexpr Point kFire{925, 75};
inline constexpr Point kBulletBox{202, 68};
// The result screen: on to the next level.
inline constexpr Point kNext{885, 100};

// "tap X Y\n": a touch that begins at the point and ends there one frame later.
inline std::string tap(Point p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

inline const std::string kTapPlay = tap(kPlay);
inline const std::string kTapSound = tap(kSound);
inline const std::string kTapLeaderboard = tap(kLeaderboard);
inline const std::string kTapPrivacy = tap(kPrivacy);
inline const std::string kTapGunBack = tap(kGunBack);
inline const std::string kTapGunReset = tap(kGunReset);
inline const std::string kTapUpperGun = tap(kUpperGun);
inline const std::string kTapLowerGun = tap(kLowerGun);
inline const std::string kTapFire = tap(kFire);
inline const std::string kTapBulletBox = tap(kBulletBox);
inline const std::string kTapNext = tap(kNext);

}  // namespace design
