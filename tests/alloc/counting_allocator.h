#pragma once
// A replaced global operator new that counts: linked into the binaries that measure heap
// allocations (the allocation tests and the benchmarks), never into the main tests.
#include <cstddef>

namespace sc::testing {

// Every operator new of the process since it started.
std::size_t AllocationCount();

}  // namespace sc::testing
