#pragma once
// The game's shared numbers, named once for every folder of the game: the scene numbers the
// flow loads and the builders register, and the collision layers of the game scene.

namespace sc {

// Scene numbers: the app opens with the splash, which then loads the game scene.
inline constexpr int kSplashScene = 0;
inline constexpr int kGameScene = 1;

}  // namespace sc

// Collision layers of the game scene. Single blocks sit on "Default" (0); the matrix set
// in the scene builder decides which layers meet.
namespace sc::layers {
inline constexpr int Default = 0;
inline constexpr int Snake = 8;   // segments: never collide with each other
inline constexpr int Bar = 9;     // the vertical bars: meet the snake and food
inline constexpr int Food = 10;   // pellets and pickups
inline constexpr int Sides = 11;  // a block's side walls: meet the snake only
}  // namespace sc::layers
