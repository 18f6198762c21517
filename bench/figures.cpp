/*
 * Boils a benchmark's repeated runs down to one printed line, where spread and ratio both rest on
 * a nearest-rank median taken from a sorted copy, so the caller's runs keep their order.
 */
#include "figures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace mc::bench {

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Four values at p = 50 give rank 2, the lower middle one, with no averaging; p = 0 gives rank
    // 0, which the clamp lifts to 1 so the unsigned index cannot wrap.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    const std::size_t index = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
    return values[index];
}

void PrintFigure(const Figure& figure) {
    if (figure.runs.empty()) {
        std::printf("%-40s no result\n", figure.name.c_str());
        return;
    }
    const double median = Percentile(figure.runs, 50);
    const auto [low, high] = std::minmax_element(figure.runs.begin(), figure.runs.end());
    // Half the range as a percentage of the median: runs 9, 10 and 12 give 100 * 3 / 2 / 10 = 15%.
    const double spread = median != 0 ? 100.0 * (*high - *low) / 2.0 / median : 0;
    std::printf("%-40s median %10.4g %-5s spread ±%5.1f%% (%.4g..%.4g, %zu runs)", figure.name.c_str(), median,
                figure.unit.c_str(), spread, *low, *high, figure.runs.size());
    if (figure.reference > 0)
        std::printf("  ref %.4g %s (%s)  ratio %.3f", figure.reference, figure.unit.c_str(),
                    figure.referenceName.c_str(), median / figure.reference);
    else if (!figure.referenceName.empty())  // a reference measured as nothing at all
        std::printf("  ref 0 %s (%s)  ratio -", figure.unit.c_str(), figure.referenceName.c_str());
    std::printf("\n");
    // Shows each figure at once even when stdout is a pipe or file, which is normally fully
    // buffered.
    std::fflush(stdout);
}

double NowSeconds() {
    using namespace std::chrono;
    // The steady clock's epoch is arbitrary, so only differences between two calls mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace mc::bench
