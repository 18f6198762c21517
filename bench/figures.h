#pragma once
// One figure of a benchmark: the value of each run, summarised as the median, the spread of
// the runs around it and the ratio to the figure's reference, on one line.

#include <string>
#include <vector>

namespace mc::bench {

struct Figure {
    std::string name;
    std::string unit;
    std::vector<double> runs;
    double reference = 0;       // 0: none, or one measured as 0 when it is named
    std::string referenceName;  // what the reference is: a floor, a line rate, a target
};

// The p-th percentile (0..100) of `values`, nearest rank; 0 for none.
double Percentile(std::vector<double> values, double p);

// "name  median unit  spread ±x% (min..max)  ref r (what)  ratio q"
void PrintFigure(const Figure& figure);

// Seconds on the steady clock, for spans measured in microseconds.
double NowSeconds();

}  // namespace mc::bench
