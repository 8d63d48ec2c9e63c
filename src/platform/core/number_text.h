#pragma once
// Floating-point numbers to and from text, as std::from_chars and std::to_chars do them:
// the C locale's form, no leading '+' or spaces, "inf" and "nan" read. Where the C++
// library lacks the floating-point forms (the browser build's), C's strtod and a shortest
// "%g" stand in; both are kept here so the tests compare them.
#include <optional>
#include <string>
#include <string_view>

namespace sc {

// The whole text as a number; nothing when any of it is not part of one, or the number
// is out of the type's range.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
// The shortest text that reads back as the same float.
std::string ShortestText(float value);

namespace detail {
// The C library's versions, used where the C++ library has none.
std::optional<double> ParseDoubleWithC(std::string_view text, bool asFloat);
std::string ShortestTextWithC(float value);
}  // namespace detail

}  // namespace sc
