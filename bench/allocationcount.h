#pragma once
// Allocations counted by the benchmark program's replacement of operator new, so that a benchmark
// can check that its measured loop allocates nothing.
#include <cstdint>

int64_t benchAllocationCount();
