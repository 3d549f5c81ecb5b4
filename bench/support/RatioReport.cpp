#include "support/RatioReport.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace bench {

namespace {

// Keeps every run's time per iteration while the console reporter prints as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> secondsPerIteration;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                secondsPerIteration[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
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
        const auto top = reporter.secondsPerIteration.find(ratio.numerator);
        const auto bottom = reporter.secondsPerIteration.find(ratio.denominator);
        if (top == reporter.secondsPerIteration.end() || bottom == reporter.secondsPerIteration.end())
            continue;
        const double value = top->second / bottom->second;
        std::printf("%-58s %10.3f %8.2f  %s\n", ratio.label.c_str(), value, ratio.goal,
                    value <= ratio.goal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}

long long residentBytes()
{
    long long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace bench
