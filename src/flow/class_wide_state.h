#pragma once
// Every class-wide field of the game, and the resets that put them back.
//
// Class-wide fields keep their values across scene loads; only the resets below (and the
// rules that own each field) change them. What is class-wide, with its value at process
// start:
//
//   GameController    gameState MENU, SCORE 0, BESTSCORE 0, _instance, _gc (empty)
//   FoodManager       isSpawnMegnet1, isSpawnShield, isxSpeed, isxScore false;
//                     DspawnTimer 0; generate, generateMagnet, generateShield,
//                     generateSpeedPower, generateScorePower false; PickUpCount 1;
//                     AdsAtPickUpCount 10
//   UIManager         _instace (empty); isGameoverAd, isDpwer, isSpower, isMpower false
//   BlocksManager     _instance (empty)
//   AdServiceManager  _Instance (empty); the scene's manager behind Instance() (empty)
//   WatchVideo        _instance (empty)
//   FacebookManager   _instance (empty)
//   powerSoundManager _instance (empty)
//
// Each thread has its own copy (thread_local): a world and its game run on one thread, so
// worlds on different threads (replays verified side by side) never share one.
//
// References are checked handles: they read as empty once their object has gone. A test
// reads every header of src/ and fails on a class-wide field the full reset leaves out.
namespace sc {

// Every field above to its process-start value: called once when the app starts, and by
// every test and benchmark before it builds a world.
void ResetClassWideState();

// The grouped resets of the game's flow. Each touches only the fields named.

// A new game from the menu: SCORE 0, isGameoverAd false.
void ResetClassWideForNewGame();
// The restart after game over: the four pending pickup flags, generate and generateMagnet
// cleared; SCORE 0, isGameoverAd false.
void ResetClassWideForRestart();
// Game over: the destroyer, magnet and bomb switches off (their stored keys go to 0 too, so
// a destroyer left on cannot go on in the next game); PickUpCount 1. SCORE is kept for
// the rematch.
void ResetClassWideForGameOver();
// Going home: the destroyer, magnet and bomb switches off, with their stored keys.
void ResetClassWideForHome();
// The food spawner's start: no pickup kind is pending.
void ClearPendingPickupFlags();

}  // namespace sc
