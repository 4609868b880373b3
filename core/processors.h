// How many processors the program may use.
#pragma once

namespace dravenor {

// The number of processors this process may run on: its CPU affinity where the system tells
// (Linux, Windows; `taskset -c 0` gives one), else the hardware's count; at least 1.
int available_cores();

// Moves the calling thread to another of the processors it may run on, if there is one, and lets
// it run on all of them again. Called just after starting a thread that is to work beside it: a
// scheduler may put a new thread on the processor of the thread that started it, where it then
// waits until that one blocks or the load is next balanced (on the virtual machine the speed is
// measured on, for the whole of a tree at 10 000 boards). Does nothing elsewhere than on Linux.
void make_room_for_new_thread();

}  // namespace dravenor
