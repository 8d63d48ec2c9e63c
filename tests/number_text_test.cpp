// The browser build reads and writes floats through C's strtod and "%g" where the C++
// library has no floating-point from_chars/to_chars: both ways must give what they give.
#include "platform/core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace sc {
namespace {

// The reference reading: the whole text must be one number. from_chars may stop early without an
// error, so "1.2.3" parses as 1.2 and is refused only because end falls short of the text's end. A
// value out of T's range gives nullopt as well.
template <typename T>
std::optional<T> FromChars(std::string_view s) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

TEST(NumberText, TheCLibraryReadsAsFromCharsDoes) {
  // Texts where strtod is the laxer reader matter most: it skips leading spaces and takes "+1" and
  // "0x10", which from_chars does not.
  const char* cases[] = {"0",      "-0",     "1",    "0.25",  ".5",    "5.",       "1e3", "1E-3",
                         "-2.5e2", "3.4e38", "1e39", "1e-50", "1e-40", "1e400",    "inf", "-inf",
                         "nan",    "",       "+1",   " 1",    "1 ",    "0x10",     "1e",  "e5",
                         "--1",    "-",      ".",    "1.2.3", "abc",   "0.016667", "1,5", "123456789012"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // Each text is read at both widths because the range differs: "1e39" is a double but overflows
    // a float.
    const std::optional<double> d = FromChars<double>(text), dc = detail::ParseDoubleWithC(text, false);
    ASSERT_EQ(d.has_value(), dc.has_value());
    // NaN equals nothing, itself included, so for "nan" only the presence of a value is compared.
    if (d && !std::isnan(*d)) {
      EXPECT_EQ(*d, *dc);
    }
    const std::optional<float> f = FromChars<float>(text);
    const std::optional<double> fc = detail::ParseDoubleWithC(text, true);
    ASSERT_EQ(f.has_value(), fc.has_value());
    if (f && !std::isnan(*f)) {
      EXPECT_EQ(*f, static_cast<float>(*fc));
    }
  }
}

TEST(NumberText, TheShortestTextReadsBackAsTheSameFloat) {
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          0.1f,
                          1.0f / 3,
                          16777216.0f,
                          3.4e38f,
                          1e-45f,
                          1.17549435e-38f,
                          -2.5f,
                          0.016666668f,
                          std::numeric_limits<float>::max(),
                          std::nextafter(1.0f, 2.0f)};
  for (const float v : values) {
    SCOPED_TRACE(v);
    const std::string c = detail::ShortestTextWithC(v);
    EXPECT_EQ(std::strtof(c.c_str(), nullptr), v);
    // -0.0f == 0.0f holds, so a lost minus sign would pass the comparison above.
    EXPECT_EQ(std::signbit(std::strtof(c.c_str(), nullptr)), std::signbit(v));
    // No longer than the C++ library's shortest text, in digits.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(ec, std::errc{});
    // Counts digits before the exponent, leading zeros included: "0.1" gives 2, "1e-45" gives 1.
    const auto digits = [](std::string_view s) {
      std::size_t n = 0;
      for (std::size_t i = 0; i < s.size() && s[i] != 'e'; ++i) n += s[i] >= '0' && s[i] <= '9';
      return n;
    };
    // One digit more than to_chars is tolerated. to_chars writes no terminating null, so its text
    // is bounded by end.
    EXPECT_LE(digits(c), digits(std::string_view(buf, end)) + 1) << c << " vs " << std::string_view(buf, end);
  }
}

}  // namespace
}  // namespace sc
