#pragma once
// SHA-256 of any bytes, as 64 lower-case hex digits.
#include <string>
#include <string_view>

namespace sc {

std::string Sha256Hex(std::string_view bytes);

}  // namespace sc
