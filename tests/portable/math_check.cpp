// Prints the portable maths' golden values and sweep hashes and checks them against the
// expected bits: built natively by CMake and for wasm by tests/portable/check-in-wasm, the
// two runs must print the same lines and both exit 0.
#include <cinttypes>
#include <cstdio>

#include "portable/math_cases.h"

int main() {
  using namespace sc::portable_cases;
  int bad = 0;
  for (const Golden& g : kGoldens) {
    const std::uint32_t got = Bits(Apply(g.fn, FromBits(g.a), FromBits(g.b)));
    std::printf("%s %08" PRIx32 " %08" PRIx32 " -> %08" PRIx32 "%s\n", Name(g.fn), g.a, g.b, got,
                got == g.expected ? "" : " WRONG");
    bad += got != g.expected;
  }
  for (const SweepExpected& s : kSweeps) {
    const std::uint64_t got = SweepHash(s.fn);
    std::printf("%s sweep of %d: %016" PRIx64 "%s\n", Name(s.fn), kSweepCount, got, got == s.hash ? "" : " WRONG");
    bad += got != s.hash;
  }
  return bad == 0 ? 0 : 1;
}
