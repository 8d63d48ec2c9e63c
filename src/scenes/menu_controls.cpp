#include "scenes/menu_controls.h"

#include <string>

#include "menus/facebook_manager.h"
#include "menus/share_intent.h"
#include "platform/media/audio.h"
#include "presentation/motion_switch.h"
#include "presentation/power_sound_manager.h"

namespace sc {

namespace {

constexpr float kTop = kCanvasHeight / 2;
constexpr float kSwitchSize = 76;
const Color kPlain{};  // a look drawn as it is, untinted

// A source for `clip` on its own object.
AudioSource& Source(World& world, const char* name, const AudioClip& clip, float volume) {
  auto& source = world.CreateObject(name).AddComponent<AudioSource>();
  source.clip = &clip;
  source.volume = volume;
  return source;
}

// A switch with its label under it: a button whose own look is the "on" one until the
// manager sets its look.
UiButton& Switch(UiBuilder& ui, const Settings& s, const char* name, GameObject& parent, Vec2 at, UIManager& menu,
                 const char* op, const char* look, const char* label, Vec2 anchor = UiAnchor::kCentre) {
  UiButton& button = ui.Button(name, &parent, at, {kSwitchSize, kSwitchSize}, menu, op, look);
  button.gameObject().GetComponent<UiImage>()->color = kPlain;
  UiText& text = ui.Text(std::string(name) + " Label", &parent, {at.x, at.y - kSwitchSize / 2 - 14}, label,
                         s.ui.textSize * 0.5f, s.ui.text, {110, 24});
  UiAnchor::Pin(button.gameObject(), anchor);
  UiAnchor::Pin(text.gameObject(), anchor);
  return button;
}

}  // namespace

void BuildMenuServices(World& world, const Settings& s, UIManager& menu) {
  Assets& assets = world.assets();
  // The switches' four looks, found now so a missing one stops the start, not a press.
  for (const char* look : {"switch_sound_on", "switch_sound_off", "switch_music_on", "switch_music_off"})
    assets.GetSprite(look);
  // The music loop: sounds whenever it is enabled (the music switch, and the sound switch,
  // which sets both).
  AudioSource& music = Source(world, "Music", assets.GetClip("music"), s.sound.musicVolume);
  music.loop = true;
  music.playOnAwake = true;
  music.enabled = false;
  menu.BgAudioSource = &music;
  // The buttons' clicks: on while "Sound" was 1 when the scene started.
  AudioSource& clicks = Source(world, "Button Sounds", assets.GetClip("click"), s.sound.effectsVolume);
  clicks.enabled = false;
  menu.audSrc = &clicks;
  menu.clickSound = &assets.GetClip("click");
  menu.gameOverSource = &Source(world, "Game Over Sound", assets.GetClip("gameover"), s.sound.effectsVolume);
  world.SetButtonClickListener([manager = Ref<UIManager>(&menu)](const UiButton&) {
    if (manager) manager->PlayClick();
  });

  GameObject& power = world.CreateObject("Power Sound");
  power.AddComponent<AudioSource>().volume = s.sound.effectsVolume;
  auto& player = power.AddComponent<powerSoundManager>();
  player.bombSound = &assets.GetClip("bomb");
  player.speedPowerSound = &assets.GetClip("power_loop");

  auto& share = world.CreateObject("Share Intent").AddComponent<ShareIntent>();
  share.productName = s.app.productName;
  share.appIdentifier = s.app.identifier;
  menu.shareIntent = &share;

  menu.appIdentifier = s.app.identifier;
  menu.otherGameIdentifier = s.app.otherGameIdentifier;
  menu.bannerUnitId = s.ads.bannerUnitId;

  world.CreateObject("Facebook Manager").AddComponent<FacebookManager>();
}

void BuildMenuControls(UiBuilder& ui, const Settings& s, GameObject& root, UIManager& menu) {
  // The switches keep to the top corners (the play area's on a wide window), the icon row to
  // the bottom edge: SOUND silences every sound, MUSIC the music loop (and the pause sound).
  menu.SoundBtn = &Switch(ui, s, "Sound Switch", root, {-205, kTop - 54}, menu, "soundMute", "switch_sound_on", "SOUND",
                          UiAnchor::kTopLeft);
  menu.MusicBtn = &Switch(ui, s, "Music Switch", root, {205, kTop - 54}, menu, "SFXMute", "switch_music_on", "MUSIC",
                          UiAnchor::kTopRight);

  // The icon row below the start control, on a panel of its own: each round control with its
  // label under it. Opaque: over the dimmed field a see-through panel would look the same,
  // and an opaque one hides the field under it from the renderer.
  Color rowBack = s.ui.panel;
  rowBack.a = 1;
  UiAnchor::Pin(ui.Image("Icon Row Back", &root, {0, -343}, {520, 136}, "panel", rowBack).gameObject(),
                UiAnchor::kBottom);
  struct Entry {
    const char* name;
    const char* op;
    const char* icon;  // empty: the label's text sits in the circle instead
    const char* label;
  };
  static constexpr Entry kRow[] = {
      {"Rate", "RateUs", "icon_star", "RATE"},
      {"Share", "ShareUs", "icon_share", "SHARE"},
      {"Extra Length", "ShowAd", "icon_video", "+LENGTH"},
      {"Other Game", "adOpenSnake2", "icon_games", "GAMES"},
      {"Top 10", "ShowLeaderboard", "", "TOP 10"},
  };
  float x = -200;
  for (const Entry& e : kRow) {
    UiButton& button = e.icon[0] ? ui.IconButton(e.name, &root, {x, -335}, 72, menu, e.op, e.icon)
                                 : ui.Button(e.name, &root, {x, -335}, {72, 72}, menu, e.op, "circle_button");
    if (!*e.icon)
      ui.Text("Top 10 Glyph", &button.gameObject(), {0, 2}, "10", s.ui.buttonTextSize * 0.8f, s.ui.buttonText,
              {72, 72});
    UiText& label =
        ui.Text(std::string(e.name) + " Label", &root, {x, -392}, e.label, s.ui.textSize * 0.55f, s.ui.text, {100, 26});
    UiAnchor::Pin(button.gameObject(), UiAnchor::kBottom);
    UiAnchor::Pin(label.gameObject(), UiAnchor::kBottom);
    x += 100;
  }

  // The copied note: a short toast over the logo while a shared text is on the clipboard.
  GameObject& note = ui.Node("Copied Note", &root, {0, 215});
  ui.Image("Copied Back", &note, {}, {380, 56}, "", s.ui.panel);
  ui.Text("Copied Text", &note, {}, "Link copied to the clipboard", s.ui.textSize * 0.6f, s.ui.text, {370, 50});
  note.SetActive(false);
  if (ShareIntent* share = menu.shareIntent.get()) share->copiedNote = &note;

  // The top-10 panel, above everything else on the menu (the skin carousel built after it
  // included) and taking every press while it is open.
  GameObject& panel = ui.Node("Leaderboard Panel", &root);
  panel.AddComponent<UiModal>();
  ui.Image("Dim", &panel, {}, kCoverSize, "", s.ui.dim);
  Color opaque = s.ui.panel;
  opaque.a = 1;  // the menu must not show through the list
  ui.Image("Panel", &panel, {0, 25}, {480, 620}, "panel", opaque);
  ui.Text("Title", &panel, {0, 300}, "TOP 10", s.ui.titleSize * 0.7f, s.ui.text, {300, 70});
  ui.IconButton("Close", &panel, {195, 305}, 60, menu, "HideLeaderboard", "icon_close");
  const float columns[] = {-170, -70, 50, 150};
  const char* heads[] = {"#", "SCORE", "LENGTH", "DATE"};
  for (int c = 0; c < 4; ++c) {
    UiText& head = ui.Text(std::string("Head ") + heads[c], &panel, {columns[c], 240}, heads[c], s.ui.textSize * 0.5f,
                           s.ui.accent, {c == 3 ? 150.0f : 100.0f, 30});
    if (c == 2) menu.thirdHead = &head;
  }
  menu.leaderboardRows.clear();
  for (int i = 0; i < UIManager::kTopRows; ++i) {
    const float y = 195 - 48.0f * static_cast<float>(i);
    GameObject& row = ui.Node("Row " + std::to_string(i + 1), &panel, {0, y});
    const float size = s.ui.textSize * 0.62f;
    UIManager::LeaderboardRow entry;
    entry.rank = &ui.Text("Rank", &row, {columns[0], 0}, std::to_string(i + 1), size, s.ui.accent, {60, 40});
    entry.root = &row;
    entry.score = &ui.Text("Score", &row, {columns[1], 0}, "", size, s.ui.text, {120, 40});
    entry.length = &ui.Text("Length", &row, {columns[2], 0}, "", size, s.ui.text, {100, 40});
    entry.date = &ui.Text("Date", &row, {columns[3], 0}, "", size * 0.85f, s.ui.text, {160, 40});
    menu.leaderboardRows.push_back(entry);
  }
  menu.leaderboardEmpty =
      &ui.Text("No Games", &panel, {0, 60}, "No games yet: play one!", s.ui.textSize * 0.7f, s.ui.text, {440, 50});
  menu.leaderboardPanel = &panel;
  // With a world leaderboard, a switch between its page and the player's own, and the line
  // under the rows that tells the player's world rank (or that it cannot be reached).
  if (ui.world().external().worldBoard()) {
    menu.worldPageButton =
        &ui.Secondary(ui.Button("World Page", &panel, {-165, 305}, {120, 56}, menu, "ShowWorldPage", "button", "WORLD"))
             .gameObject();
    menu.localPageButton =
        &ui.Secondary(ui.Button("Local Page", &panel, {-165, 305}, {120, 56}, menu, "ShowLocalPage", "button", "MINE"))
             .gameObject();
    menu.worldStatus = &ui.Text("World Status", &panel, {0, -255}, "", s.ui.textSize * 0.55f, s.ui.text, {440, 40});
    menu.localPageButton->SetActive(false);
    menu.worldStatus->gameObject().SetActive(false);
  }
  panel.SetActive(false);
}

void BuildPauseSwitches(UiBuilder& ui, const Settings& s, GameObject& pause, UIManager& menu) {
  menu.PauseSoundBtn =
      &Switch(ui, s, "Pause Sound Switch", pause, {-70, -250}, menu, "soundMute", "switch_sound_on", "SOUND");
  menu.PauseMusicBtn =
      &Switch(ui, s, "Pause Music Switch", pause, {70, -250}, menu, "SFXMute", "switch_music_on", "MUSIC");
  // Under the two, alone on its row: a plate whose words say the state. The panel's own
  // component takes the press; the menu manager knows nothing of it.
  auto& motion = pause.AddComponent<MotionSwitch>();
  UiButton& plate = ui.Secondary(
      ui.Button("Pause Motion Switch", &pause, {0, -370}, {220, 64}, motion, "Toggle", "button", "MOTION ON"));
  for (GameObject* child : plate.gameObject().children())
    if (auto* words = child->GetComponent<UiText>()) {
      words->fontSize = s.ui.textSize * 0.6f;
      motion.label = words;
    }
}

}  // namespace sc
