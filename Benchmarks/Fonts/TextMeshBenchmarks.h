#pragma once

namespace BenchmarkReport
{
class Recorder;
}

// The text mesh benchmark's goal line, printed after the run.
void PrintTextMeshGoals(BenchmarkReport::Recorder& recorder);
