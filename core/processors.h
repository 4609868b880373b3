// How many processors the program may use.
#pragma once

namespace dravenor {

// The number of processors this process may run on: its CPU affinity where the system tells
// (Linux, Windows; `taskset -c 0` gives one), else the hardware's count; at least 1.
int available_cores();

}  // namespace dravenor
