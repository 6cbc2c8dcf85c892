// How many processors the engine's threads can run on.
#pragma once

// The processors of this process's affinity mask, which taskset, a cpuset
// or a container may narrow well below the machine's count (what
// std::thread::hardware_concurrency reports); that count when the mask
// cannot be read. At least 1.
int usableProcessors();
