// Keeps the memory system busy: each thread writes single bytes at random
// places in a buffer of its own, far larger than any cache, until killed.
//
//     memory_load THREADS MEGABYTES
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: memory_load THREADS MEGABYTES\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    const std::size_t bytes = std::size_t(std::atoll(argv[2])) << 20;
    if (threads < 1 || bytes == 0) {
        std::fprintf(stderr, "memory_load: THREADS and MEGABYTES must be positive\n");
        return 2;
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([bytes, t] {
            char* buffer = static_cast<char*>(std::malloc(bytes));
            if (!buffer) return;
            std::memset(buffer, 0, bytes);
            std::uint64_t x = 0x9E3779B97F4A7C15ull * std::uint64_t(t + 1);
            for (;;) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                buffer[x % bytes] = char(x);
            }
        });
    for (std::thread& thread : pool) thread.join();
}
