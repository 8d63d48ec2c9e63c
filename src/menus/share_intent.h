#pragma once
// Shares the app, or a score, as a short text with the app's store link through the
// platform's share sheet. On the desktop the sheet is the clipboard: then a short note
// (`copiedNote`) says so for a moment.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace sc {

class ShareIntent final : public ComponentOf<ShareIntent> {
 public:
  // Designer-set, from the settings.
  std::string productName;          // the app's name as the player sees it
  std::string appIdentifier;        // the app's package name, for its store link
  Ref<GameObject> copiedNote;       // shown while the text has just gone to the clipboard
  Ref<GameObject> scoreCopiedNote;  // the same for a score (the game-over screen's); copiedNote if unset
  float noteSeconds = 1.5f;

  // "Download <product name> from <store link>".
  bool shareApp();
  // "I got score <score>. Beat me at <store link>".
  bool ShareScore(std::int64_t score);

  // The two texts; nothing when the identifier makes no store link.
  static std::optional<std::string> AppText(std::string_view productName, std::string_view appIdentifier);
  static std::optional<std::string> ScoreText(std::int64_t score, std::string_view appIdentifier);

  std::span<const NamedOp> Operations() const override;

 private:
  bool Share(const std::optional<std::string>& text, const Ref<GameObject>& note);
  Routine HideNote(std::uint64_t showing, Ref<GameObject> note);
  std::uint64_t noteShowing_ = 0;  // each note hides only itself, not a later one
};

}  // namespace sc
