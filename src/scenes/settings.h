#pragma once
// Designer-set values read once from assets/settings.json and checked: a value that is
// missing, of the wrong kind or out of range stops the start with one line naming the
// file and the key.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/core/math.h"
#include "platform/services/ad_service.h"

namespace sc {

struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Settings {
  struct App {
    std::string productName;
    std::string identifier;           // this app's package name, for its store page
    std::string otherGameIdentifier;  // the maker's other game, for its store page
  } app;
  struct Camera {
    float orthographicSize;
    Color background;
    float startHeight;  // the camera's start y: the head then sits this far below the middle, plus half the view
    Color bandShade;    // over the backdrop beside the field on windows wider than 9:16
  } camera;
  // Behind the field: the four backdrop colours, the drifting motes, the climbing tiles
  // and the light that fades after the scene opens.
  struct Scenery {
    Color color1, color2, color3, color4;
    float duration, timer;  // blend sweep; countdown that picks the colour pair
    Vec2 driftVelocity;     // of the motes' rigid bodies
    float driftHeight;      // world height of one strip of motes (at least the view's)
    Color driftTint;
    int driftOrder;
    float tileHeight;  // world height of one tile
    Color tileTint;
    int tileOrder;
    Color lightColor;
    float lightIntensity, lightRange, lightHeight;  // lightHeight: above the view's middle
    float lightDelay, lightDown;
    int lightOrder;
  } scenery;
  struct Physics {
    float fixedStep, maxFrameTime;
  } physics;
  struct Controller {
    float timer;  // the speed-up interval
    float setMagnetTimer, setDestroyerTime, set2xSpeedTime, set2xScoreTime;
  } controller;
  struct Snake {
    int initialAmount;
    float speed, minDistance, rotationSpeed;
    float segmentRadius, density, linearDamping;
    float labelHeight;  // the length label's text height
  } snake;
  struct Field {
    float distanceSnakeBarrier;        // extra height between the head and every placed block
    int minSpawnDist;                  // climb between two rows
    float minSpawnTime, maxSpawnTime;  // single-block interval
    float blockSize;                   // block width and height, world units; at most its lane
    float barWidth, barLength;         // the vertical bars a block may leave between lanes
    float labelHeight;                 // a block's number, text height
  } field;
  struct Food {
    int appearanceFrequency;     // a column gets a pellet with chance 1 / (100 - this); always from 100 up, never at 99
    float timeBetweenFoodSpawn;  // between pellet rows
    float timeToSpawnDPower;     // first pickup, and the base of the pickup interval
    float pelletSize, pickupSize, labelHeight;
  } food;
  // The skin carousel and the scrolling background.
  struct Skins {
    float imgSetSize;   // the carousel's slide per position, canvas units
    float scrollSpeed;  // background texture lengths a second
    float tilesAcross;  // copies of the background texture across the view
  } skins;
  struct Ui {
    Color panel, button, buttonText, text, accent, dim, scoreBackground, hudBar;
    float titleSize, textSize, buttonTextSize;
    // The quieter choice beside a primary one (NO THANKS beside REVIVE).
    Color secondaryButton, secondaryButtonText;
    // The first game's steering hint: the finger's swing (canvas units) and its period (s).
    float hintSwing, hintPeriod;
  } ui;
  // The splash scene: the video (a file name in the assets' video folder) and how long it
  // may take to be ready before the game goes on without it.
  struct Splash {
    std::string video;
    float prepareTimeout;
  } splash;
  // The game's account on the ad service and the local stand-in's timing and chances.
  struct Ads {
    std::string gameId;                                 // seven digits; on platforms other than Android and iOS
    std::string gameIdForAndroid, gameIdForIOS;         // seven digits
    std::string placementId_Video, placementId_Banner;  // six lower-case letters
    std::string placementId_RewardedVideo;
    float readyDelay, bannerDelay;  // seconds until a placement has loaded
    float cardLength, skipAfter;    // the ad's countdown; a forced skip comes after skipAfter
    float fillChance, failChance;
    // The second ad network's banner unit: "ca-app-pub-" + 16 digits + "/" + 10 digits.
    std::string bannerUnitId;
    // The ids as the ad service takes them.
    AdIds ids() const {
      return {gameId, gameIdForAndroid, gameIdForIOS, placementId_Video, placementId_RewardedVideo, placementId_Banner};
    }
  } ads;
  struct Sound {
    float musicVolume, effectsVolume;  // 0..1
  } sound;
  // How hits and meals feel: the drawn view's nudge on a block hit (world units, seconds;
  // either 0 turns it off) and the "+N" that rises from an eaten pellet and fades.
  struct Feel {
    float hitNudge, hitNudgeTime;
    float popRise, popTime;
  } feel;
};

// Reads and checks the file; throws SettingsError("FILE: key 'a.b': what is wrong").
Settings LoadSettings(const std::filesystem::path& file);
Settings ParseSettings(std::string_view json, const std::string& fileName);

}  // namespace sc
