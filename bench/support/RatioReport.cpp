#include "support/RatioReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace bench {

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Keeps every run's time per iteration while the console reporter prints as usual. Run with
// --benchmark_repetitions=N --benchmark_enable_random_interleaving=true on a busy machine: the
// ratios then compare the medians of the repetitions, each side's runs interleaved with the
// other's.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> secondsPerIteration;
    std::map<std::string, std::map<std::string, double>> counters;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            secondsPerIteration[run.run_name.str()].push_back(run.real_accumulated_time / double(run.iterations));
            for (const auto& [name, counter] : run.counters)
                counters[run.run_name.str()][name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The figure a ratio compares for one run, or nothing when that run did not report it.
    std::optional<double> figure(const std::string& run, const std::string& counter) const
    {
        if (counter.empty()) {
            const auto found = secondsPerIteration.find(run);
            return found == secondsPerIteration.end() ? std::nullopt : std::optional(median(found->second));
        }
        const auto ofRun = counters.find(run);
        if (ofRun == counters.end())
            return std::nullopt;
        const auto found = ofRun->second.find(counter);
        return found == ofRun->second.end() ? std::nullopt : std::optional(found->second);
    }
};

} // namespace

int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-58s %10s %8s  %s\n", "ratio", "value", "goal", "");
    for (const Ratio& ratio : ratios) {
        const std::optional<double> top = reporter.figure(ratio.numerator, ratio.counter);
        const std::optional<double> bottom = reporter.figure(ratio.denominator, ratio.counter);
        // A ratio with a figure missing on either side is dropped without a line, for instance
        // when a benchmark filter left one run out.
        if (top && bottom)
            printRatio(ratio.label, *top / *bottom, ratio.goal);
    }
    benchmark::Shutdown();
    return 0;
}

void printRatio(const std::string& label, double value, double goal)
{
    std::printf("%-58s %10.3f %8.2f  %s\n", label.c_str(), value, goal, value <= goal ? "met" : "MISSED");
}

long long residentBytes()
{
    long long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    // The file counts in pages, with the total size before the resident one, so the first number
    // is read only to get past it. With 4096-byte pages, 2560 resident pages give 10485760 bytes.
    // If reading fails the result is 0.
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace bench
