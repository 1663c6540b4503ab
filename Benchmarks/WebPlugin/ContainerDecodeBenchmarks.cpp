// Decoding a 16 MiB compressed container through the memory storage, against Debian's xz decoding
// the same LZMA stream in the same run. Prints the throughput ratio (target: at least 0.8).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "Tests/Support/ContainerScenarios.h"

namespace
{
// The constant is 16777216 bytes, the decoded size. It is both the byte count the decode must
// reach and the figure both benchmarks report per iteration, so the two rates divide directly.
const size_t kContainerSize = 16u << 20;
const unsigned kFeedPiece = 0x20000; // the web stream's buffer size

const Bytes& CompressedContainer()
{
    // The function-local static compresses once, on the first call, and callers fetch the result
    // before their timed loops.
    static const Bytes lzma = [] {
        // These 17 bytes come off the payload, leaving 16777199, so that the finished container is
        // exactly kContainerSize long.
        const size_t directory = 4 + 5 + 8;
        return LzmaCompress(MakeContainerData({{"data", MakePatternBytes(kContainerSize - directory, 7)}}), 0x800000);
    }();
    return lzma;
}

const std::string& CompressedContainerFile()
{
    // The file is written once and then reused by name. mkstemp replaces the X characters in
    // place, so the array holds the real path afterwards. A failed open or a short write aborts,
    // since a truncated stream would spoil the comparison.
    static const std::string path = [] {
        char pattern[] = "/tmp/quarn-container-XXXXXX";
        const int fd = mkstemp(pattern);
        const Bytes& lzma = CompressedContainer();
        if (fd < 0 || write(fd, lzma.data(), lzma.size()) != ssize_t(lzma.size()))
            abort();
        close(fd);
        return std::string(pattern);
    }();
    return path;
}

void BM_CompressedFileStreamMemory(benchmark::State& state)
{
    Bytes lzma = CompressedContainer();
    for (auto _ : state)
    {
        CompressedFileStreamMemory storage;
        // The last piece is cut to what remains, so Feed is never given a range past the end of
        // the vector.
        for (size_t at = 0; at < lzma.size(); at += kFeedPiece)
            storage.Feed(lzma.data() + at, std::min<size_t>(kFeedPiece, lzma.size() - at));
        storage.Finish();
        if (storage.GetProcessedBytes() != kContainerSize || !storage.GetError().empty())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(storage.GetBlocks());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kContainerSize));
}
// Wall time matters most for the xz side, whose work happens in a child process that this
// process's own CPU time would miss. It also adds the "/real_time" suffix by which main finds the
// counters.
BENCHMARK(BM_CompressedFileStreamMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XzLzmaDecode(benchmark::State& state)
{
    const std::string command = "xz --format=lzma -d -c " + CompressedContainerFile() + " > /dev/null";
    for (auto _ : state)
    {
        if (system(command.c_str()) != 0)
            state.SkipWithError("xz failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kContainerSize));
}
BENCHMARK(BM_XzLzmaDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    const double ours = recorder.Counter("BM_CompressedFileStreamMemory/real_time", "bytes_per_second");
    const double xz = recorder.Counter("BM_XzLzmaDecode/real_time", "bytes_per_second");
    if (ours > 0 && xz > 0)
        printf("container decode %.1f MB/s, xz %.1f MB/s, ratio %.2f (target >= 0.80)\n", ours / 1e6, xz / 1e6, ours / xz);
    // The file is removed only after the run, because the xz command opens it by name in every
    // iteration.
    unlink(CompressedContainerFile().c_str());
    return code;
}
