// The binary write and read passes over 10,000 script objects of a value-field class (cached command
// queue, one indirect call per field) against the compiled transfer of a C++ struct with the same
// fields, timed in the same loop; "x_compiled" is the script pass's time over the compiled one's.

#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kObjects = 10000;

// Has the same fields in the same order as NativeValues. The two must change together, with Bind
// and NativeValues::Transfer, because the write benchmark compares both streams byte for byte.
class WrittenValues : public System::Object
{
    OXBIND_CLASS(WrittenValues, System::Object)
public:
    int32_t i;
    float f;
    QuarnEngine::Vector3 position;
    QuarnEngine::Quaternion rotation;
    bool on;
};

// The same fields with a compiled transfer.
struct NativeValues
{
    int32_t i;
    float f;
    Vector3f position;
    Quaternionf rotation;
    bool on;

    // One template serves both directions: with a writer it puts the fields out, with a reader it
    // fills them in. The order of the calls is the layout of the stream.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(i, "i");
        transfer.Transfer(f, "f");
        transfer.Transfer(position, "position");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(on, "on");
        // The values of one object come to 37 bytes (4 + 4 + 12 + 16 + 1), so the bool would leave
        // the next object's int unaligned without this. The script side has to pad in the same way
        // for the streams to match.
        transfer.Align();
    }
};

// Null until the Scene constructor fills it, so a benchmark calls TheScene() before it touches
// this. The array then holds the script objects for the rest of the run.
Oxbind::Ref<Oxbind::Array<Oxbind::Ref<WrittenValues>>> s_Objects;
} // namespace

OXBIND_DEFINE_CLASS(, WrittenValues)
void WrittenValues::Bind(Oxbind::ClassBuilder<WrittenValues>& c)
{
    // Field names are the same strings that NativeValues::Transfer passes.
    c.Field("i", &WrittenValues::i);
    c.Field("f", &WrittenValues::f);
    c.Field("position", &WrittenValues::position);
    c.Field("rotation", &WrittenValues::rotation);
    c.Field("on", &WrittenValues::on);
}

namespace
{
struct Scene
{
    Scene()
    {
        // The engine and the script manager come up before the class is looked up, the cache built
        // and the first script object made.
        EngineBootstrapOptions options;
        options.classIDs = AllCatalogueClassIDs();
        EnsureProcessEngine(options);
        EnsureTestScriptManager();
        klass = reinterpret_cast<ScriptingClass*>(WrittenValues::StaticClass());
        // Built once here, outside the timed spans, and passed to each script transfer, so the
        // benchmarks measure its use and not its making.
        cache = BuildMonoScriptCache(klass, 1, nullptr);
        s_Objects = Oxbind::Array<Oxbind::Ref<WrittenValues>>::New(kObjects);
        natives.resize(kObjects);
        for (int n = 0; n < kObjects; ++n)
        {
            Oxbind::Ref<WrittenValues> object = Oxbind::New<WrittenValues>();
            // Each pair gets equal values from its index: n = 3 gives i = 3, f = 1.5, position (1,
            // 2, 3) and on = true in both objects.
            object->i = n;
            object->f = float(n) * 0.5f;
            object->position = {1.0f, 2.0f, float(n)};
            object->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
            object->on = (n & 1) != 0;
            s_Objects->Data()[n] = object;
            // Aggregate initialisation, so the values stand in the declaration order of
            // NativeValues.
            natives[size_t(n)] = {n, float(n) * 0.5f, Vector3f(1.0f, 2.0f, float(n)), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), (n & 1) != 0};
        }
    }
    ScriptingClass* klass;
    MonoScriptCache* cache;
    std::vector<NativeValues> natives;
};

// Built on the first call and shared by both benchmarks and their repetitions; the callers make
// that call before their loops, which keeps the set-up untimed.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Takes sums over all iterations of a run. One byte count serves both sides because their streams
// have the same length. x_compiled is a ratio of the sums, not a median: 0.03 s of script against
// 0.02 s compiled gives 1.5, and lower is better. A side with no measured time reports 0 instead
// of dividing by zero.
void ReportRates(benchmark::State& state, double scriptSeconds, double compiledSeconds, size_t bytes)
{
    state.counters["MB_per_s_script"] = scriptSeconds > 0.0 ? double(bytes) / scriptSeconds / 1e6 : 0.0;
    state.counters["MB_per_s_compiled"] = compiledSeconds > 0.0 ? double(bytes) / compiledSeconds / 1e6 : 0.0;
    state.counters["x_compiled"] = compiledSeconds > 0.0 ? scriptSeconds / compiledSeconds : 0.0;
    state.counters["goal"] = 2.0;
}

void BM_ScriptFieldWrite(benchmark::State& state)
{
    Scene& scene = TheScene();
    using Clock = std::chrono::steady_clock;
    double scriptSeconds = 0.0, compiledSeconds = 0.0;
    size_t scriptBytes = 0;
    // Both streams reuse their storage: the loop times the writes, not the page faults.
    dynamic_array<uint8_t> scriptOut, compiledOut;
    for (auto _ : state)
    {
        scriptOut.resize_uninitialized(0);
        compiledOut.resize_uninitialized(0);
        Clock::time_point start = Clock::now();
        {
            // The inner scope ends before the clock is read, so destroying the writer and the sink
            // counts towards this side, as it does for the compiled one.
            MemoryCacheWriter sink(scriptOut);
            StreamedBinaryWrite<false> writer;
            writer.Init(0, BuildTargetSelection()).InitWrite(sink);
            for (int n = 0; n < kObjects; ++n)
                TransferScriptingObject(writer, reinterpret_cast<ScriptingObject*>(s_Objects->Data()[n].GetObject()), scene.klass,
                                        scene.cache);
            // Finishes the stream inside the timed span; scriptOut's size and bytes are used only
            // after this.
            writer.GetCachedWriter().CompleteWriting();
        }
        Clock::time_point middle = Clock::now();
        {
            MemoryCacheWriter sink(compiledOut);
            StreamedBinaryWrite<false> writer;
            writer.Init(0, BuildTargetSelection()).InitWrite(sink);
            for (NativeValues& values : scene.natives)
                values.Transfer(writer);
            writer.GetCachedWriter().CompleteWriting();
        }
        Clock::time_point end = Clock::now();
        const double script = std::chrono::duration<double>(middle - start).count();
        scriptSeconds += script;
        compiledSeconds += std::chrono::duration<double>(end - middle).count();
        scriptBytes += scriptOut.size();
        // Outside both spans, so the check costs no measured time. Sizes are compared first, which
        // keeps memcmp within both buffers.
        if (scriptOut.size() != compiledOut.size() || std::memcmp(scriptOut.data(), compiledOut.data(), scriptOut.size()) != 0)
            state.SkipWithError("the two writes differ");
        // Only the script side becomes the benchmark's reported time; the compiled side shows up
        // in the counters alone.
        state.SetIterationTime(script);
    }
    ReportRates(state, scriptSeconds, compiledSeconds, scriptBytes);
}
// The stream of all objects, the same for both sides.
dynamic_array<uint8_t> WriteAll(Scene& scene)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    for (NativeValues& values : scene.natives)
        values.Transfer(writer);
    // Has to come before the return, so that the stream handed back is finished.
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

void BM_ScriptFieldRead(benchmark::State& state)
{
    Scene& scene = TheScene();
    using Clock = std::chrono::steady_clock;
    // Made once before the loop by the compiled transfer. The script side can read it because both
    // sides share one layout, which the write benchmark checks.
    const dynamic_array<uint8_t> stream = WriteAll(scene);
    double scriptSeconds = 0.0, compiledSeconds = 0.0;
    size_t bytes = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        {
            MemoryCacheReader source(stream);
            StreamedBinaryRead<false> reader;
            reader.Init(0).InitRead(source, 0, stream.size());
            // Reads into the existing objects in place. The stream carries the values the scene
            // was built with, so the shared scene stays the same for later iterations and for the
            // write benchmark.
            for (int n = 0; n < kObjects; ++n)
                TransferScriptingObject(reader, reinterpret_cast<ScriptingObject*>(s_Objects->Data()[n].GetObject()), scene.klass,
                                        scene.cache);
            reader.GetCachedReader().End();
        }
        Clock::time_point middle = Clock::now();
        {
            MemoryCacheReader source(stream);
            StreamedBinaryRead<false> reader;
            reader.Init(0).InitRead(source, 0, stream.size());
            for (NativeValues& values : scene.natives)
                values.Transfer(reader);
            reader.GetCachedReader().End();
        }
        Clock::time_point end = Clock::now();
        const double script = std::chrono::duration<double>(middle - start).count();
        scriptSeconds += script;
        compiledSeconds += std::chrono::duration<double>(end - middle).count();
        bytes += stream.size();
        if (s_Objects->Data()[kObjects - 1]->i != kObjects - 1)
            state.SkipWithError("the script objects were not read");
        state.SetIterationTime(script);
    }
    ReportRates(state, scriptSeconds, compiledSeconds, bytes);
}
// Manual time makes the library use the seconds given to SetIterationTime. Each of the 5
// repetitions calls the function afresh with its sums at zero, and does 50 passes over the 10,000
// objects, or 500,000 transfers a side.
BENCHMARK(BM_ScriptFieldRead)->UseManualTime()->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ScriptFieldWrite)->UseManualTime()->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace
