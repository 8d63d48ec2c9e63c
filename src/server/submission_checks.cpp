#include "server/submission_checks.h"

#include <cstdint>
#include <optional>

namespace sc::server {

namespace {

// The next code point of `s` from `i`, moving `i` past it; nothing for a malformed,
// overlong or surrogate sequence.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters that draw nothing (or reorder what is drawn): a name made of them, or hiding
// them, would impersonate another.
bool IsInvisible(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
         c == 0x180E || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFFB) ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Variation selectors pick how the character before them is drawn (an emoji's colour
// form): allowed after one, invisible on their own.
bool IsVariationSelector(char32_t c) { return c >= 0xFE00 && c <= 0xFE0F; }

bool IsSpace(char32_t c) { return c == ' ' || c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000; }

}  // namespace

std::string NameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  std::size_t chars = 0;
  char32_t first = 0, last = 0;
  for (std::size_t i = 0; i < name.size();) {
    const std::optional<char32_t> c = NextCodePoint(name, i);
    if (!c) return "the name is not UTF-8";
    if (IsControl(*c)) return "the name has a control character";
    if (IsInvisible(*c) || (chars == 0 && IsVariationSelector(*c))) return "the name has an invisible character";
    if (chars == 0) first = *c;
    last = *c;
    if (++chars > kMaxNameChars) return "the name is longer than 16 characters";
  }
  // As the game checks a name before it keeps it: no space at either end (nor only spaces).
  if (IsSpace(first) || IsSpace(last)) return "the name begins or ends with a space";
  return {};
}

std::string InstallIdProblem(std::string_view id) {
  if (id.size() < 8 || id.size() > 64) return "the install id must be 8 to 64 characters";
  for (const char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return "the install id may hold only letters, digits, '-' and '_'";
  }
  return {};
}

}  // namespace sc::server
