// The benchmarks on their own: the same as `vaultspire bench`.
#include <string>
#include <vector>

#include "bench/Bench.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return vs::bench::runBenchCommand(args);
}
