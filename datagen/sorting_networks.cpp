// Writes the sorting networks of search/sort.cpp.
//
// Each network is Batcher's merge exchange (Knuth, TAOCP 5.2.2, Algorithm M)
// for n inputs, which sorts any n words with a fixed sequence of
// compare-exchanges. Before a network is printed it is proved on all 2^n
// inputs of zeros and ones; by the 0-1 principle it then sorts every input.
//
// Build and run: g++ -std=c++20 -O2 datagen/sorting_networks.cpp -o /tmp/nets && /tmp/nets
#include <cstdio>
#include <utility>
#include <vector>

namespace {

using Network = std::vector<std::pair<int, int>>;

// Algorithm M: comparators (i, i + d) for the i whose bit p equals r, over
// shrinking merge distances.
Network mergeExchange(int n) {
    Network net;
    int t = 0;
    while ((1 << t) < n) ++t;
    for (int p = 1 << (t - 1); p > 0; p >>= 1) {
        int q = 1 << (t - 1), r = 0, d = p;
        while (true) {
            for (int i = 0; i + d < n; ++i)
                if ((i & p) == r) net.emplace_back(i, i + d);
            if (q == p) break;
            d = q - p;
            q >>= 1;
            r = p;
        }
    }
    return net;
}

// True when the network sorts every 0-1 input of n words into descending order.
bool sortsAllZeroOneInputs(const Network& net, int n) {
    for (unsigned bits = 0; bits < (1u << n); ++bits) {
        int v[16];
        for (int i = 0; i < n; ++i) v[i] = (bits >> i) & 1;
        for (auto [a, b] : net)
            if (v[a] < v[b]) std::swap(v[a], v[b]);
        for (int i = 1; i < n; ++i)
            if (v[i - 1] < v[i]) return false;
    }
    return true;
}

}  // namespace

int main() {
    for (int n = 2; n <= 12; ++n) {
        const Network net = mergeExchange(n);
        if (!sortsAllZeroOneInputs(net, n)) {
            std::fprintf(stderr, "network for %d words does not sort\n", n);
            return 1;
        }
        std::printf("// %d words, %zu compare-exchanges.\n", n, net.size());
        std::printf("void sortMoves%d(Move* w) {\n", n);
        for (auto [a, b] : net) std::printf("    compareExchange(w[%d], w[%d]);\n", a, b);
        std::printf("}\n\n");
    }
    return 0;
}
