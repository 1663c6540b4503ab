// The animation core's benchmarks, each against its plain loop in the same run.
#include <cstdio>

#include "Benchmarks/kinetra/KinetraBenchmarkSupport.h"

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    kinetra_bench::PrintValueArrayGoals(recorder);
    kinetra_bench::PrintPoseGoals(recorder);
    return code;
}
