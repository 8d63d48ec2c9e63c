/*
 * Builds a text around the store link, hands it to the platform's share sheet and briefly shows a
 * note when the outcome was a copy. The app and score calls meet in Share, which stops early when
 * no link could be built.
 */
#include "menus/share_intent.h"

#include "menus/store_link.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace sc {

std::optional<std::string> ShareIntent::AppText(std::string_view productName, std::string_view appIdentifier) {
  const std::optional<std::string> link = StoreLink(appIdentifier);
  if (!link) return std::nullopt;
  std::string text = "Download ";
  text.append(productName).append(" from ").append(*link);
  return text;
}

std::optional<std::string> ShareIntent::ScoreText(std::int64_t score, std::string_view appIdentifier) {
  const std::optional<std::string> link = StoreLink(appIdentifier);
  if (!link) return std::nullopt;
  return "I got score " + std::to_string(score) + ". Beat me at " + *link;
}

bool ShareIntent::shareApp() { return Share(AppText(productName, appIdentifier), copiedNote); }

bool ShareIntent::ShareScore(std::int64_t score) {
  return Share(ScoreText(score, appIdentifier), scoreCopiedNote ? scoreCopiedNote : copiedNote);
}

bool ShareIntent::Share(const std::optional<std::string>& text, const Ref<GameObject>& note) {
  if (!text) {
    log::Warning("share: the app identifier is not a package name; nothing shared");
    return false;
  }
  const ShareOutcome outcome = world().external().shareSheet().Share(*text);
  if (outcome == ShareOutcome::Copied && note) {
    // One note at a time: a newer one takes over the hiding.
    for (const Ref<GameObject>* other : {&copiedNote, &scoreCopiedNote})
      if (*other && other->get() != note.get()) (*other)->SetActive(false);
    note->SetActive(true);
    // The raised counter is this note's ticket. If a second share follows before noteSeconds are
    // over, the counter goes from 1 to 2; the first routine wakes holding 1 and leaves the note up
    // for the second routine to hide.
    StartCoroutine(HideNote(++noteShowing_, note));
  }
  // A clipboard copy counts as shared, even when there is no note to show for it.
  return outcome != ShareOutcome::Unavailable;
}

Routine ShareIntent::HideNote(std::uint64_t showing, Ref<GameObject> note) {
  co_await WaitForSeconds{noteSeconds};
  if (showing == noteShowing_ && note) note->SetActive(false);
}

std::span<const NamedOp> ShareIntent::Operations() const {
  static constexpr NamedOp ops[] = {{"shareApp", [](Component& c) { static_cast<ShareIntent&>(c).shareApp(); }}};
  return ops;
}

}  // namespace sc
