#pragma once
// The engine and the recording device the mesh benchmarks share (made on first use).

class RecordingGfxDevice;

RecordingGfxDevice& MeshBenchmarkDevice();
