#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Runs the registered benchmarks, then prints each named ratio of two benchmarks' real times
// (numerator / denominator, from the same run), or of a counter both report, with the goal it
// is held against.
struct Ratio {
    std::string label;
    std::string numerator;
    std::string denominator;
    double goal = 0; // the ratio should be at most this
    std::string counter = {}; // empty: real time per iteration
};

int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

// One line of the ratio table.
void printRatio(const std::string& label, double value, double goal);

// The resident memory of this process in bytes.
long long residentBytes();

} // namespace bench
