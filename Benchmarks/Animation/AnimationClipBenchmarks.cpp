// Reading an animation clip of 300 rotation curves of 120 keys from a file, through the file's block
// cache and the clip's binary read, against reading the same bytes of the same file as one block,
// paired in every iteration; once stored plain and once compressed. The clip is a fresh object per
// read, as loading makes it. Goal: the plain read within 4x of the block read (per-curve counts,
// paths and alignment are the extra work; each curve's keys are read in one piece). The floor the
// file cache sets is measured too: the same bytes read in pieces of one stored curve.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/EngineBootstrap.h"

namespace
{
const int kCurves = 300;
const int kKeys = 120;
const size_t kCacheBlocks = 2;

// A rotation curve through random unit rotations at 30 keys per second.
AnimationCurveQuat RandomRotationCurve(std::mt19937& random)
{
    std::uniform_real_distribution<float> lane(-1.0f, 1.0f);
    std::vector<KeyframeTpl<Quaternionf> > keys(kKeys);
    for (int i = 0; i < kKeys; ++i)
    {
        Quaternionf q(lane(random), lane(random), lane(random), 1.5f + lane(random));
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q.Set(q.x / length, q.y / length, q.z / length, q.w / length);
        keys[size_t(i)] = KeyframeTpl<Quaternionf>(float(i) / 30.0f, q);
        keys[size_t(i)].inSlope = keys[size_t(i)].outSlope = Quaternionf(lane(random), lane(random), lane(random), lane(random));
    }
    AnimationCurveQuat curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

struct Scene
{
    Scene()
    {
        AnimationClip& clip = *static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
        clip.SetName("Benchmark");
        std::mt19937 random(90);
        clip.GetRotationCurves().resize(kCurves);
        for (int i = 0; i < kCurves; ++i)
        {
            clip.GetRotationCurves()[size_t(i)].path = "Root/Hips/Spine/Bone" + std::to_string(i);
            clip.GetRotationCurves()[size_t(i)].curve = RandomRotationCurve(random);
        }
        for (bool compressed : {false, true})
        {
            clip.SetCompressed(compressed);
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            WriteObjectToVector(clip, &bytes);
            const std::string path = folder / (compressed ? "compressed.clip" : "plain.clip");
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            paths[compressed] = path;
            sizes[compressed] = bytes.size();
        }
        DestroySingleObject(&clip);
    }

    ScopedEngine engine{EngineBootstrapOptions()};
    TempFolder folder;
    std::string paths[2];
    size_t sizes[2] = {};
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A fresh clip read from the file, as loading does; the clip is destroyed after the clock stops.
double ReadClip(const std::string& path, size_t size)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    const auto start = std::chrono::steady_clock::now();
    FileCacherRead file(path, kSerializedFileCacheBlockSize, kCacheBlocks);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(file, 0, size);
    clip->VirtualRedirectTransfer(reader);
    const size_t end = reader.GetCachedReader().End();
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(end);
    // A read that lost curves would not be a measurement.
    const bool complete = clip->GetRotationCurves().size() == size_t(kCurves) && end == size;
    DestroySingleObject(clip);
    return complete ? seconds : -1.0;
}

// The same bytes through the same file cache in one read.
double ReadBlock(const std::string& path, size_t size, std::vector<uint8_t>& buffer)
{
    const auto start = std::chrono::steady_clock::now();
    FileCacherRead file(path, kSerializedFileCacheBlockSize, kCacheBlocks);
    CachedReader reader;
    reader.InitRead(file, 0, size);
    reader.Read(buffer.data(), size);
    reader.End();
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    return seconds;
}

// The same bytes through the same file cache in pieces of one stored curve each: the file's blocks
// then come one by one, as they do for the clip, and no piece is large enough to bypass the cache.
double ReadCurvePieces(const std::string& path, size_t size, std::vector<uint8_t>& buffer)
{
    const size_t piece = size / kCurves;
    const auto start = std::chrono::steady_clock::now();
    FileCacherRead file(path, kSerializedFileCacheBlockSize, kCacheBlocks);
    CachedReader reader;
    reader.InitRead(file, 0, size);
    for (size_t done = 0; done < size; done += piece)
        reader.Read(buffer.data() + done, piece < size - done ? piece : size - done);
    reader.End();
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    return seconds;
}

void ClipAgainstBlock(benchmark::State& state, bool compressed)
{
    Scene& scene = GetScene();
    const std::string& path = scene.paths[compressed];
    const size_t size = scene.sizes[compressed];
    std::vector<uint8_t> buffer(size);
    std::vector<double> ratios, clipRates, blockRates;
    BenchmarkReport::RunPaired(state,
                               {[&] {
                                    const double seconds = ReadClip(path, size);
                                    if (seconds < 0)
                                        state.SkipWithError("the clip did not read back whole");
                                    return seconds;
                                },
                                [&] { return ReadBlock(path, size, buffer); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   clipRates.push_back(double(size) / seconds.measured / 1e6);
                                   blockRates.push_back(double(size) / seconds.baseline / 1e6);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["x_block"] = BenchmarkReport::Median(ratios);
    state.counters["clip_MBps"] = BenchmarkReport::Median(clipRates);
    state.counters["block_MBps"] = BenchmarkReport::Median(blockRates);
    state.counters["file_bytes"] = double(size);
}

// The floor of the data flow: the pieces against the block read.
void BM_CurvePiecesAgainstBlockRead(benchmark::State& state)
{
    Scene& scene = GetScene();
    const std::string& path = scene.paths[false];
    const size_t size = scene.sizes[false];
    std::vector<uint8_t> pieces(size), block(size);
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, {[&] { return ReadCurvePieces(path, size, pieces); }, [&] { return ReadBlock(path, size, block); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["x_block"] = BenchmarkReport::Median(ratios);
}

void BM_PlainClipAgainstBlockRead(benchmark::State& state)
{
    ClipAgainstBlock(state, false);
}

void BM_CompressedClipAgainstBlockRead(benchmark::State& state)
{
    ClipAgainstBlock(state, true);
}
} // namespace

BENCHMARK(BM_PlainClipAgainstBlockRead)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(61);
BENCHMARK(BM_CompressedClipAgainstBlockRead)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(61);
BENCHMARK(BM_CurvePiecesAgainstBlockRead)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(61);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("plain clip read / block read of the same file (paired median)",
                               recorder.Counter("BM_PlainClipAgainstBlockRead/manual_time", "x_block"), 4.0, true);
    const double floor = recorder.Counter("BM_CurvePiecesAgainstBlockRead/manual_time", "x_block");
    if (floor > 0)
        std::printf("the same file read in pieces of one stored curve / block read (the floor of the data flow, paired median): %.3g\n", floor);
    const double compressed = recorder.Counter("BM_CompressedClipAgainstBlockRead/manual_time", "x_block");
    if (compressed > 0)
        std::printf("compressed clip read / block read of its own file (paired median, no goal): %.3g\n", compressed);
    return code;
}
