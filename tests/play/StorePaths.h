/*
 * Gives each watched path a single spelling: the store test passes these strings to --watch and
 * then uses them as keys into every trace frame, so request and lookup cannot drift apart. The
 * order of kEffects matters, because the test indexes it by power-up id: id 0 is maxBullets and id
 * 5 is bulletChain.
 */
#pragma once
// The PATHs a store visit is watched through.
namespace vs::play {

inline const char* const kKnight = "Knight.position";
inline const char* const kCanMove = "Knight.CharacterController2D.canMove";
inline const char* const kWalk = "Knight.CharacterController2D.staticVelocity";
inline const char* const kBrowsing = "Knight.PlayerStore.isBrowsingStore";
inline const char* const kLost = "Knight.Bullet.lost";
inline const char* const kBullets = "Knight.Bullet.bullets";
inline const char* const kMaxBullets = "Knight.Bullet.maxBullets";
inline const char* const kHearts = "Knight.Hearts.currentHearts";
inline const char* const kMaxHearts = "Knight.Hearts.maxHearts";
inline const char* const kPanel = "PowerUpPanel.active";
inline const char* const kOfferName = "PowerUpName.Text.text";
// Reads as a list of entries; the test matches them by id and compares currentTotalSelected to
// find which one was taken.
inline const char* const kCatalogue = "World.PowerUpHandler.powerUps";
inline const char* const kCamera = "CameraRig.position";
inline const char* const kCameraStore = "CameraRig.SmoothFollow2D.off_Target";
// What each power-up id changes.
inline const char* const kEffects[] = {"Knight.Bullet.maxBullets",
                                       "Knight.CharacterController2D.shotPeriod",
                                       "Knight.Bullet.numberOfProjectiles",
                                       "Knight.PlayerActivePowerUps.touchOfDeath",
                                       "Knight.CharacterController2D.shootFlame",
                                       "Knight.CharacterController2D.bulletChain"};

}  // namespace vs::play
