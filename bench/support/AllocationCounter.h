// Counts heap allocations made through operator new, for benchmarks that
// check a steady frame allocates nothing.
#pragma once

long benchAllocationCount();
