#include "scenes/game_scene.h"

#include "field/blocks_manager.h"
#include "flow/game_controller.h"
#include "flow/power_kinds.h"
#include "game/layers.h"
#include "menus/ad_service_manager.h"
#include "menus/panel_switch.h"
#include "menus/share_intent.h"
#include "menus/ui_manager.h"
#include "menus/watch_video.h"
#include "platform/media/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/camera_movement.h"
#include "presentation/eat_feel.h"
#include "presentation/inventory_dim.h"
#include "presentation/length_label.h"
#include "presentation/new_best.h"
#include "presentation/pellet_pop.h"
#include "presentation/power_countdown_icon.h"
#include "presentation/score_pop.h"
#include "presentation/steer_hint.h"
#include "scenes/block_template.h"
#include "scenes/control_names.h"
#include "scenes/food_templates.h"
#include "scenes/menu_controls.h"
#include "scenes/scenery_builder.h"
#include "scenes/skin_builder.h"
#include "scenes/splash_scene.h"
#include "scenes/ui_builder.h"
#include "snake/hit_box_behavior.h"
#include "snake/snake_movement.h"
#include "snake/snake_selection.h"

namespace sc {

namespace {

constexpr float kTop = kCanvasHeight / 2;
constexpr std::size_t kSpareSegments = 64;  // spare segment objects made with the scene

// The menu: logo, best score, the start control and the quit panel.
void BuildMenu(UiBuilder& ui, const Settings& s, GameController& gc, UIManager& manager) {
  CanvasGroup& menu = ui.Screen("Menu");
  GameObject& root = menu.gameObject();
  gc.MENU_CG = &menu;
  // Logo and best score above the carousel's band, PLAY and the icon row below it.
  ui.Image("Logo", &root, {0, 290}, {360, 180}, "logo", Color{});
  ui.Text("Best Label", &root, {0, 165}, "BEST", s.ui.textSize * 0.8f, s.ui.accent, {200, 40});
  gc.MenuScoreText = &ui.Text("Menu Score", &root, {0, 112}, "0", s.ui.titleSize, s.ui.text, {480, 76});
  ui.Button(std::string(control::kStart), &root, {0, -205}, {280, 96}, gc, "SetGame", "button", "PLAY");
  ui.Text("Hint", &root, {0, -262}, std::string(kSteerHintText), s.ui.textSize * 0.6f, s.ui.text, {380, 30});
  BuildMenuControls(ui, s, root, manager);

  BuildSkins(ui.world(), ui, s, root);  // the carousel, under the quit panel
  GameObject& quit = ui.Node("Quit Panel", &root);
  quit.AddComponent<UiModal>();
  gc.quitPanel = &quit;
  ui.Image("Dim", &quit, {}, kCoverSize, "", s.ui.dim);
  ui.Image("Panel", &quit, {}, {440, 300}, "panel", s.ui.panel);
  ui.Text("Question", &quit, {0, 70}, "Quit the game?", s.ui.textSize, s.ui.text);
  ui.Secondary(ui.Button("Quit Yes", &quit, {-100, -60}, {170, 80}, gc, "quiteYesBtn", "button", "YES"));
  auto& no = quit.AddComponent<PanelSwitch>();
  no.panel = &quit;
  ui.Button("Quit No", &quit, {100, -60}, {170, 80}, no, "Hide", "button", "NO");
}

// The in-game screen: a top bar with the score, the best score, the pause control and the
// inventory row (kept out of the lower field, where the snake lives), the power countdown
// and the pause indicator with its resume and home controls.
void BuildGameScreen(UiBuilder& ui, const Settings& s, GameController& gc, UIManager& menu) {
  CanvasGroup& game = ui.Screen("Game Screen");
  GameObject& root = game.gameObject();
  gc.GAME_CG = &game;
  constexpr float kBarHeight = 178, kRow1 = kTop - 50, kRow2 = kTop - 134;
  // Opaque, and wider than any window, so nothing of the field reads through the HUD. The
  // bar keeps to the window's top edge, the best score to its top-left corner and the
  // pause control to its top-right one.
  const auto top = [](auto& element, Vec2 anchor = UiAnchor::kTop) -> auto& {
    UiAnchor::Pin(element.gameObject(), anchor);
    return element;
  };
  top(ui.Image("HUD Bar", &root, {0, kTop - kBarHeight / 2}, {kCoverSize.x, kBarHeight}, "", s.ui.hudBar));
  gc.scoreBG =
      &top(ui.Image("Score Background", &root, {0, kRow1}, {220, 76}, "panel", s.ui.scoreBackground)).gameObject();
  UiText& score = top(ui.Text("Score", &root, {0, kRow1}, "0", s.ui.titleSize * 0.8f, s.ui.text, {220, 76}));
  score.gameObject().AddComponent<ScorePop>();
  gc.ScoreText = &score;
  top(ui.Text("Best Label", &root, {-200, kRow1 + 16}, "BEST", s.ui.textSize * 0.6f, s.ui.accent, {120, 30}),
      UiAnchor::kTopLeft);
  gc.BestScoreText =
      &top(ui.Text("Best Score", &root, {-200, kRow1 - 16}, "0", s.ui.textSize * 0.8f, s.ui.text, {120, 40}),
           UiAnchor::kTopLeft);
  gc.pauseInGameBttn =
      &top(ui.IconButton("Pause", &root, {220, kRow1}, 76, gc, "gamePause", "icon_pause"), UiAnchor::kTopRight)
           .gameObject();

  // The inventory row: each kind's look with its held count (dimmed at 0), and over it the
  // kind's radial display, shown while it runs: a ring in the kind's colour around a
  // button with its look, which calls the kind's use operation (none for the kinds on from
  // the pickup).
  auto& dim = root.AddComponent<InventoryDim>();
  auto& countdownIcon = root.AddComponent<PowerCountdownIcon>();
  float x = -200;
  for (const PowerKind& kind : kPowerKinds) {
    const auto slot = static_cast<std::size_t>(kind.id);
    const std::string name(kind.displayName);
    UiImage& icon = top(ui.Image(name + " Icon", &root, {x, kRow2}, {50, 50}, kind.sprite, Color{}));
    dim.slots[slot] = {kind.countKey, &icon, nullptr};
    if (kind.countText) {
      UiText& count =
          top(ui.Text(name + " Count", &root, {x + 44, kRow2 - 22}, "0", s.ui.textSize * 0.6f, s.ui.text, {28, 30}));
      gc.*kind.countText = &count;
      dim.slots[slot].count = &count;
    }
    UiImage& fill = top(ui.Image(name, &root, {x, kRow2}, {72, 72}, "circle_button", kind.tint));
    fill.radialFill = true;
    gc.*kind.display = &fill.gameObject();
    UiButton& button =
        ui.Button(name + " Button", &fill.gameObject(), {}, {56, 56}, menu, std::string(kind.useName), kind.sprite);
    button.gameObject().GetComponent<UiImage>()->color = Color{};
    countdownIcon.kinds[slot] = {&fill.gameObject(), icon.sprite};
    x += 100;
  }

  // The countdown of the last power taken, labelled with that power's look.
  countdownIcon.backing = &top(ui.Image("Power Countdown Backing", &root, {0, kTop - kBarHeight - 44}, {150, 64},
                                        "button", s.ui.scoreBackground));
  UiImage& countdownLook =
      top(ui.Image("Power Countdown Icon", &root, {-38, kTop - kBarHeight - 44}, {50, 50}, "", Color{}));
  UiText& countdown = top(
      ui.Text("Power Countdown", &root, {22, kTop - kBarHeight - 44}, "", s.ui.titleSize * 0.6f, s.ui.text, {80, 60}));
  countdownIcon.icon = &countdownLook;
  countdownIcon.countdown = &countdown;

  // The first game's steering hint, over the field just above the snake's head: the finger
  // swings over the head, the words stand clear above its length label.
  auto& steer = root.AddComponent<SteerHint>();
  GameObject& hint = ui.Node(std::string(control::kSteerHint), &root, {0, -40});
  UiImage& back = ui.Image("Steer Hint Back", &hint, {0, 110}, {400, 50}, "button", s.ui.scoreBackground);
  back.raycastTarget = false;
  ui.Text("Steer Hint Text", &hint, {0, 110}, std::string(kSteerHintText), s.ui.textSize * 0.8f, s.ui.text, {420, 50});
  UiImage& finger = ui.Image("Steer Hint Finger", &hint, {0, -20}, {84, 84}, "icon_finger", s.ui.text);
  finger.raycastTarget = false;
  steer.hint = &hint;
  steer.finger = &finger.gameObject();
  steer.back = &back.gameObject();
  steer.fade = &hint.AddComponent<CanvasGroup>();  // faded out as a block comes near
  steer.swing = s.ui.hintSwing;
  steer.period = s.ui.hintPeriod;
  hint.SetActive(false);

  GameObject& pause = ui.Node("Pause Indicator", &root);
  pause.AddComponent<UiModal>();
  gc.PuaseText = &pause;
  ui.Image("Dim", &pause, {}, kCoverSize, "", s.ui.dim);
  ui.Text("Paused", &pause, {0, 120}, "PAUSED", s.ui.titleSize, s.ui.text, {480, 90});
  ui.Button(std::string(control::kResume), &pause, {0, -10}, {280, 100}, gc, "GameResume", "button", "RESUME");
  ui.Secondary(ui.Button("Home", &pause, {0, -130}, {280, 100}, gc, "gotoHome", "button", "HOME"));
  BuildPauseSwitches(ui, s, pause, menu);
}

// The revive offer and the game-over screen, hidden until the snake runs out of segments.
void BuildEndScreens(UiBuilder& ui, const Settings& s, GameController& gc, UIManager& menu) {
  GameObject& revive = ui.Node("Revive Canvas", nullptr);
  revive.AddComponent<CanvasGroup>();
  revive.AddComponent<UiModal>();
  gc.ReviveCanvas = &revive;
  ui.Image("Dim", &revive, {}, kCoverSize, "", s.ui.dim);
  ui.Image("Panel", &revive, {0, 20}, {460, 420}, "panel", s.ui.panel);
  gc.reviveText =
      &ui.Text("Revive Text", &revive, {0, 150}, "Do You Want To Revive?", s.ui.textSize * 0.9f, s.ui.text, {440, 60});
  gc.ReviveButton = &ui.Button(std::string(control::kReviveButton), &revive, {0, 20}, {280, 100}, gc, "ShowReviveAd",
                               "button", "REVIVE")
                         .gameObject();
  ui.Secondary(ui.Button(std::string(control::kNoThanks), &revive, {0, -110}, {280, 90}, gc, "SetGameover", "button",
                         "NO THANKS"));
  revive.SetActive(false);

  GameObject& over = ui.Node("Game Over Canvas", nullptr);
  over.AddComponent<CanvasGroup>();
  over.AddComponent<UiModal>();
  gc.gameoverCanvas = &over;
  ui.Image("Dim", &over, {}, kCoverSize, "", s.ui.dim);
  ui.Image("Panel", &over, {0, 0}, {480, 770}, "panel", s.ui.panel);
  ui.Text("Title", &over, {0, 320}, "GAME OVER", s.ui.titleSize * 0.8f, s.ui.text, {440, 80});
  ui.Text("Score Label", &over, {0, 250}, "SCORE", s.ui.textSize * 0.7f, s.ui.accent);
  gc.CurrentScore = &ui.Text("Current Score", &over, {0, 200}, "0", s.ui.titleSize, s.ui.text, {440, 80});
  ui.Text("Best Label", &over, {0, 140}, "BEST", s.ui.textSize * 0.7f, s.ui.accent);
  gc.HighScore = &ui.Text("High Score", &over, {0, 100}, "0", s.ui.textSize, s.ui.text);

  // The rewarded-video offer: a radial countdown around the button buys extra length for
  // the rematch.
  UiImage& ring = ui.Image("Video Button", &over, {0, 34}, {104, 104}, "circle_button", s.ui.accent);
  ring.radialFill = true;
  gc.VideoButton = &ring.gameObject();
  ui.Button(std::string(control::kWatchVideo), &ring.gameObject(), {}, {84, 84}, menu, "ShowAd", "icon_video");
  UiText& left =
      ui.Text("Video Countdown", &ring.gameObject(), {90, 0}, "10", s.ui.textSize * 0.8f, s.ui.text, {60, 50});
  GameObject& offer = ui.Node("Video Offer", &over);
  auto& watch = offer.AddComponent<WatchVideo>();
  watch.watchVideoBtn = &ring.gameObject();
  watch.remainingTime = &left;
  watch.startLength = s.snake.initialAmount;
  watch.rewardLabel = &ui.Text(std::string(control::kVideoReward), &ring.gameObject(), {0, -74}, "",
                               s.ui.textSize * 0.7f, s.ui.accent, {300, 32});
  GameObject& note = ui.Node(std::string(control::kRewardNote), &over, {0, -40});
  ui.Image("Reward Note Back", &note, {}, {360, 36}, "button", s.ui.accent);
  watch.rewardNoteText = &ui.Text("Reward Note Text", &note, {}, "", s.ui.textSize * 0.7f, s.ui.buttonText, {360, 36});
  watch.rewardNote = &note;
  note.SetActive(false);
  watch.baseValue = watch.timeToDisapear = static_cast<float>(GameController::kMaxSnakeLength);
  gc.VideoButton->SetActive(false);

  ui.Button(std::string(control::kContinue), &over, {0, -110}, {300, 86}, gc, "startGame", "button", "CONTINUE");
  ui.Secondary(
      ui.Button(std::string(control::kRestart), &over, {0, -210}, {300, 86}, gc, "SetGame1", "button", "RESTART"));
  ui.Secondary(ui.Button("Home", &over, {0, -310}, {300, 86}, gc, "gotoHome", "button", "HOME"));

  // Sharing the score, and its note when the text went to the clipboard.
  ui.IconButton(std::string(control::kShareScore), &over, {172, 200}, 64, menu, "ShareScore", "icon_share");
  GameObject& copied = ui.Node("Score Copied Note", &over, {0, 420});
  ui.Image("Score Copied Back", &copied, {}, {380, 56}, "", s.ui.panel);
  ui.Text("Score Copied Text", &copied, {}, "Score copied to the clipboard", s.ui.textSize * 0.6f, s.ui.text,
          {370, 50});
  copied.SetActive(false);
  if (ShareIntent* share = menu.shareIntent.get()) share->scoreCopiedNote = &copied;

  // The new best: a badge beside the score when the stored best was beaten.
  auto& best = over.AddComponent<NewBest>();
  GameObject& badge = ui.Node(std::string(control::kNewBest), &over, {0, 262});
  ui.Image("New Best Back", &badge, {}, {230, 44}, "button", s.ui.button);
  ui.Text("New Best Text", &badge, {}, "NEW BEST!", s.ui.textSize * 0.8f, s.ui.buttonText, {230, 44});
  badge.SetActive(false);
  best.badge = &badge;
  over.SetActive(false);
}

// The segment template: its own sprite, a halo reaching well beyond the skin's looks and
// transparent at rest (the power tint colours it, so a running power shows around any
// skin), a dynamic
// circle body steered by forces, the contact rules and the skin; children: the power
// overlay, the head look and the body look, in that order.
GameObject& BuildSegmentTemplate(World& world, const Settings& s) {
  Assets& assets = world.assets();
  GameObject& segment = world.CreateTemplate("Segment");
  segment.tag = "Snake";
  segment.layer = layers::Snake;
  const float diameter = 2 * s.snake.segmentRadius;
  auto& own = segment.AddComponent<SpriteRenderer>();
  own.sprite = &assets.GetSprite("glow");
  own.color = Color{0, 0, 0, 0};
  own.size = {diameter * 1.9f, diameter * 1.9f};
  own.sortingOrder = 6;  // above pellets and their digits
  auto& body = segment.AddComponent<RigidBody2D>();
  body.gravityScale = 0;
  body.fixedRotation = true;
  body.linearDamping = s.snake.linearDamping;
  auto& collider = segment.AddComponent<Collider2D>();
  collider.shape = Collider2D::Shape::Circle;
  collider.radius = s.snake.segmentRadius;
  collider.density = s.snake.density;
  collider.friction = 0;
  auto& rules = segment.AddComponent<HitBoxBehavior>();
  rules.food = &assets.GetClip("food");
  rules.block = &assets.GetClip("hit");
  rules.pickup = &assets.GetClip("pickup");
  segment.AddComponent<EatFeel>();  // looks only: the pellet's "+N", the pickup's burst
  auto& skin = segment.AddComponent<SnakeSelection>();
  for (int i = 0; i < 3; ++i) {
    skin.headVerity.push_back(&assets.GetSprite("head_" + std::to_string(i)));
    skin.bodyVerity.push_back(&assets.GetSprite("body_" + std::to_string(i)));
  }
  const auto look = [&](const char* name, const char* sprite, float scale, int order) {
    GameObject& child = world.CreateObject(name, &segment);
    auto& sr = child.AddComponent<SpriteRenderer>();
    sr.sprite = &assets.GetSprite(sprite);
    sr.size = {diameter * scale, diameter * scale};
    sr.sortingOrder = order;
    return &child;
  };
  look("Power Overlay", "overlay", 1.6f, 7);
  look("Head Look", "head_0", 1.15f, 9);
  look("Body Look", "body_0", 1.0f, 8);
  // A game makes and loses segments all the time: their copies are remade in place.
  world.RecycleCopiesOf(segment, kSpareSegments);
  return segment;
}

void BuildSnake(World& world, const Settings& s, SnakeMovement& snake, GameController& gc) {
  snake.GC = &gc;
  snake.speed = s.snake.speed;
  snake.initialAmount = s.snake.initialAmount;
  snake.minDistance = s.snake.minDistance;
  snake.rotationSpeed = s.snake.rotationSpeed;
  snake.BodyPrefab = &BuildSegmentTemplate(world, s);

  GameObject& label = world.CreateObject("Parts Amount Text");
  auto& text = label.AddComponent<TextMesh>();
  text.characterSize = s.snake.labelHeight;
  text.color = s.ui.text;
  // Above everything in the field, on a dark pill with an outline, so it reads over the
  // block it grinds and the block's own digit reads just above it.
  text.sortingOrder = 30;
  text.outlineColor = Color::FromBytes(14, 17, 32);
  text.outlineWidth = s.snake.labelHeight * 0.06f;
  text.backing = &world.assets().GetSprite("button");
  text.backingColor = Color::FromBytes(14, 17, 32, 200);
  text.backingPadding = {0.08f, 0.03f};
  snake.PartsAmountTextMesh = &text;
  // Placed after the head's moves each frame, below any block's number it would cover.
  label.AddComponent<LengthLabel>();

  GameObject& effect = world.CreateObject("Snake Hit Effect");
  auto& burst = effect.AddComponent<ParticleBurst>();
  burst.sprite = &world.assets().GetSprite("spark");
  burst.color = s.ui.button;
  snake.SnakeParticle = &burst;
  // The pickup's burst and the pellet's "+N" share the hit effect's object: a new object
  // would be one more in the scene, and the bursts' sparks stand where they were thrown,
  // whatever the object does after. The hit rule places the object only just before its
  // own burst plays; the pop puts it back each frame.
  auto& pickupBurst = effect.AddComponent<ParticleBurst>();
  pickupBurst.sprite = &world.assets().GetSprite("spark");
  pickupBurst.color = s.ui.accent;
  pickupBurst.count = 18;
  pickupBurst.speed = 3.5f;
  pickupBurst.lifetime = 0.45f;
  auto& popText = effect.AddComponent<TextMesh>();
  popText.characterSize = s.food.labelHeight * 1.3f;
  popText.color = s.ui.text;
  popText.sortingOrder = 31;  // over the length label
  popText.outlineColor = Color::FromBytes(14, 17, 32);
  popText.outlineWidth = popText.characterSize * 0.06f;
  popText.enabled = false;
  auto& pop = effect.AddComponent<PelletPop>();
  pop.rise = s.feel.popRise;
  pop.time = s.feel.popTime;
  if (auto* feel = snake.BodyPrefab ? snake.BodyPrefab->GetComponent<EatFeel>() : nullptr) {
    feel->pop = &pop;
    feel->pickupBurst = &pickupBurst;
  }

  auto& as = snake.gameObject().AddComponent<AudioSource>();
  as.playOnAwake = true;  // the contact rules switch it on to play a clip
  as.enabled = false;
  snake.As = &as;
}

}  // namespace

// Which layers meet: segments never meet each other; bars meet the snake and food, side
// walls only the snake.
void SetCollisionLayers(Physics2D& physics) {
  physics.SetLayerCollision(layers::Snake, layers::Snake, false);
  for (int other = 0; other < 32; ++other) {
    if (other == layers::Snake) continue;
    if (other != layers::Food) physics.SetLayerCollision(layers::Bar, other, false);
    physics.SetLayerCollision(layers::Sides, other, false);
  }
}

void BuildGameScene(World& world, const Settings& s) {
  world.time().fixedDeltaTime = s.physics.fixedStep;
  world.time().maximumDeltaTime = s.physics.maxFrameTime;

  GameObject& cameraObject = world.CreateObject("Main Camera");
  cameraObject.tag = "MainCamera";
  cameraObject.localPosition = {0, s.camera.startHeight, -10};
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.orthographicSize = s.camera.orthographicSize;
  camera.backgroundColor = s.camera.background;
  camera.bandShade = s.camera.bandShade;
  SetCollisionLayers(world.physics());

  GameObject& snakeManager = world.CreateObject("Snake Manager");
  snakeManager.tag = "SnakeManager";
  auto& snake = snakeManager.AddComponent<SnakeMovement>();
  auto& follow = cameraObject.AddComponent<CameraMovement>();
  follow.SnakeContainer = &snakeManager;
  follow.nudgeSize = s.feel.hitNudge;
  follow.nudgeTime = s.feel.hitNudgeTime;

  auto& blocks = world.CreateObject("Blocks Manager").AddComponent<BlocksManager>();
  blocks.SM = &snake;
  blocks.distanceSnakeBarrier = s.field.distanceSnakeBarrier;
  blocks.minSpawnDist = s.field.minSpawnDist;
  blocks.minSpawnTime = s.field.minSpawnTime;
  blocks.maxSpawnTime = s.field.maxSpawnTime;
  blocks.BlockPrefab = &BuildBlockTemplate(world, s);
  blocks.prefabColumnUnit = BlockTemplateColumnUnit(s);

  auto& food = world.CreateObject("Food Manager").AddComponent<FoodManager>();
  food.appearanceFrequency = s.food.appearanceFrequency;
  food.timeBetweenFoodSpawn = s.food.timeBetweenFoodSpawn;
  food.timeToSpawnDPower = s.food.timeToSpawnDPower;
  food.blockManager = &blocks;
  BuildFoodTemplates(world, s, food);

  GameObject& uiManagerObject = world.CreateObject("UI Manager");
  auto& menu = uiManagerObject.AddComponent<UIManager>();
  auto& click = uiManagerObject.AddComponent<AudioSource>();
  click.clip = &world.assets().GetClip("click");
  click.enabled = false;
  BuildMenuServices(world, s, menu);

  auto& ads = world.CreateObject("Ad Service Manager").AddComponent<AdServiceManager>();

  auto& gc = world.CreateObject("Game Controller").AddComponent<GameController>();
  gc.SM = &snake;
  gc.BM = &blocks;
  gc.AdManager = &ads;
  gc.timer = s.controller.timer;
  gc.setMagnetTimer = s.controller.setMagnetTimer;
  gc.setDestroyerTime = s.controller.setDestroyerTime;
  gc.set2xSpeedTime = s.controller.set2xSpeedTime;
  gc.set2xScoreTime = s.controller.set2xScoreTime;

  BuildSnake(world, s, snake, gc);
  follow.hitBurst = snake.SnakeParticle;
  BuildScenery(world, s, cameraObject, snake);

  UiBuilder ui(world, s);
  BuildMenu(ui, s, gc, menu);
  BuildGameScreen(ui, s, gc, menu);
  BuildEndScreens(ui, s, gc, menu);
  snake.PowerUpTimerText = world.Find("Power Countdown");
}

void RegisterScenes(World& world, const Settings& settings) {
  world.SetSceneBuilder(kSplashScene, [settings](World& w) { BuildSplashScene(w, settings); });
  world.SetSceneBuilder(kGameScene, [settings](World& w) { BuildGameScene(w, settings); });
}

}  // namespace sc
