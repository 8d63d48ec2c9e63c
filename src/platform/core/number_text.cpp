#include "platform/core/number_text.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace sc {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
namespace {
template <typename T>
std::optional<T> Parse(std::string_view text) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}
}  // namespace

std::optional<float> ParseFloat(std::string_view text) { return Parse<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return Parse<double>(text); }
std::string ShortestText(float value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc{} ? std::string(buf, end) : "0";
}
#else
std::optional<float> ParseFloat(std::string_view text) {
  const std::optional<double> v = detail::ParseDoubleWithC(text, true);
  return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
}
std::optional<double> ParseDouble(std::string_view text) { return detail::ParseDoubleWithC(text, false); }
#if __has_include("snake_float_text.h")
// The web build's <charconv> stand-in writes floats as the desktop's C++ library does (and
// fast, by integer arithmetic), so a recording made in the browser is the desktop's, byte
// for byte.
std::string ShortestText(float value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc{} ? std::string(buf, end) : "0";
}
#else
std::string ShortestText(float value) { return detail::ShortestTextWithC(value); }
#endif
#endif

namespace detail {

std::optional<double> ParseDoubleWithC(std::string_view text, bool asFloat) {
  // strtod also takes spaces, a '+' and hexadecimal, which from_chars refuses.
  if (text.empty() || text.size() > 400) return std::nullopt;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  if (!(first == '-' || first == '.' || std::isalnum(first))) return std::nullopt;
  const std::string_view rest = text.substr(text[0] == '-' ? 1 : 0);
  if (rest.empty() || !(rest[0] == '.' || std::isalnum(static_cast<unsigned char>(rest[0])))) return std::nullopt;
  for (char c : text)
    if (c == 'x' || c == 'X' || c == '(' || std::isspace(static_cast<unsigned char>(c))) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  double v = 0;
  if (asFloat) {
    const float f = std::strtof(copy.c_str(), &end);
    v = f;
  } else {
    v = std::strtod(copy.c_str(), &end);
  }
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // Out of range: from_chars refuses too large and too small alike (strtod says ERANGE for
  // both, and also for denormals, which from_chars reads).
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return std::nullopt;
  return v;
}

std::string ShortestTextWithC(float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[48];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace detail
}  // namespace sc
