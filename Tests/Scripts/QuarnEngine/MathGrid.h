// The grid of inputs a script runs through the math value types' engine operations, and what it got,
// for the test that holds the results to the engine's math on the same inputs (main thread).
#pragma once

#include <vector>

struct MathGrid
{
    std::vector<float> eulerDegrees;  // three per case
    std::vector<float> matrices;      // sixteen per case, column by column
    std::vector<float> trs;           // position, rotation, scale: ten per case
    std::vector<float> orthos;        // six per case
    std::vector<float> perspectives;  // four per case
    std::vector<float> boxQueries;    // box centre and extents, point, ray origin and direction: fifteen per case
    std::vector<float> results;       // what the script computed, in the order of the cases above
};
MathGrid& TheMathGrid();
