#include "Tools/DataBuilder/ClipBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ClipMuscleMotion.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/memory/Allocator.h"

using kinetra::animation::Clip;
using kinetra::animation::ClipMuscleConstant;
using kinetra::animation::ValueDelta;

namespace ClipBuilder
{
namespace
{
struct StreamKey
{
    float time;
    uint32_t curve;
    float coeff[4];
};

// The clip memory the motion transforms are read through lives only while they are.
class HeapAllocator : public kinetra::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void Deallocate(void* pointer) override { std::free(pointer); }
};

bool IsConstant(const AnimationCurve& curve, float& value)
{
    const int count = curve.GetKeyCount();
    value = count > 0 ? curve.GetKey(0).value : 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const Keyframe& key = curve.GetKey(i);
        if (key.value != value || (i > 0 && key.inSlope != 0.0f) || (i + 1 < count && key.outSlope != 0.0f))
            return false;
    }
    return true;
}

bool IsConstant(const Binding& binding)
{
    float value;
    for (const Curve& curve : binding.curves)
        if (!IsConstant(curve.curve, value))
            return false;
    return true;
}

// A segment per key interval, a flat one holding the last value from the last key, and one holding
// the first value from the clip's start when the curve begins later.
void AddSegments(const AnimationCurve& curve, uint32_t index, float startTime, std::vector<StreamKey>& keys)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
    {
        keys.push_back(StreamKey{startTime, index, {0.0f, 0.0f, 0.0f, 0.0f}});
        return;
    }
    if (curve.GetKey(0).time > startTime)
        keys.push_back(StreamKey{startTime, index, {0.0f, 0.0f, 0.0f, curve.GetKey(0).value}});
    for (int i = 0; i + 1 < count; ++i)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, i, i + 1, 0.0f);
        keys.push_back(StreamKey{curve.GetKey(i).time, index, {cache.coefficients[0], cache.coefficients[1], cache.coefficients[2], cache.coefficients[3]}});
    }
    const Keyframe& last = curve.GetKey(count - 1);
    keys.push_back(StreamKey{last.time, index, {0.0f, 0.0f, 0.0f, last.value}});
}

// Frame records in ascending time, keys of one frame in curve order, closed by a frame at +∞.
std::vector<uint32_t> EncodeStream(std::vector<StreamKey>& keys)
{
    std::stable_sort(keys.begin(), keys.end(), [](const StreamKey& a, const StreamKey& b) { return a.time < b.time; });
    std::vector<uint32_t> words;
    auto put = [&words](const void* value) {
        uint32_t word;
        std::memcpy(&word, value, sizeof(word));
        words.push_back(word);
    };
    for (size_t i = 0; i < keys.size();)
    {
        size_t end = i;
        while (end < keys.size() && keys[end].time == keys[i].time)
            ++end;
        put(&keys[i].time);
        words.push_back(uint32_t(end - i));
        for (; i < end; ++i)
        {
            words.push_back(keys[i].curve);
            for (float c : keys[i].coeff)
                put(&c);
        }
    }
    const float closing = std::numeric_limits<float>::infinity();
    put(&closing);
    words.push_back(0);
    return words;
}

template<class T>
T* Array(kinetra::memory::Allocator& allocator, size_t count, uint32_t& bytes)
{
    bytes += uint32_t(count * sizeof(T));
    return count > 0 ? allocator.ConstructArray<T>(count, 4) : nullptr;
}
} // namespace

BuiltClip Build(const std::vector<Binding>& bindings, const Settings& settings, kinetra::memory::Allocator& allocator)
{
    BuiltClip built;
    float startTime = settings.startTime;
    float stopTime = settings.stopTime;
    if (startTime > stopTime)
    {
        startTime = std::numeric_limits<float>::infinity();
        stopTime = -startTime;
        for (const Binding& binding : bindings)
            for (const Curve& curve : binding.curves)
            {
                const std::pair<float, float> range = curve.curve.GetRange();
                startTime = std::min(startTime, range.first);
                stopTime = std::max(stopTime, range.second);
            }
        if (startTime > stopTime)
        {
            startTime = 0.0f;
            stopTime = 1.0f;
        }
    }

    // Curve-index order: streamed, dense, constant bindings.
    std::vector<const Binding*> ordered;
    for (int form = 0; form < 3; ++form)
        for (const Binding& binding : bindings)
        {
            const int own = IsConstant(binding) ? 2 : (binding.dense ? 1 : 0);
            if (own == form)
                ordered.push_back(&binding);
        }
    uint32_t counts[3] = {0, 0, 0};
    for (const Binding& binding : bindings)
        counts[IsConstant(binding) ? 2 : (binding.dense ? 1 : 0)] += uint32_t(binding.curves.size());
    const uint32_t streamedCount = counts[0];
    const uint32_t denseCount = counts[1];
    const uint32_t total = counts[0] + counts[1] + counts[2];

    std::vector<const Curve*> curves;
    for (const Binding* binding : ordered)
    {
        built.bindings.push_back(binding->binding);
        for (const Curve& curve : binding->curves)
            curves.push_back(&curve);
    }

    std::vector<StreamKey> keys;
    for (uint32_t i = 0; i < streamedCount; ++i)
        AddSegments(curves[i]->curve, i, startTime, keys);
    const std::vector<uint32_t> stream = streamedCount > 0 ? EncodeStream(keys) : std::vector<uint32_t>();

    uint32_t bytes = sizeof(ClipMuscleConstant) + sizeof(Clip);
    ClipMuscleConstant* constant = allocator.Construct<ClipMuscleConstant>(16);
    Clip* clip = allocator.Construct<Clip>(16);
    if (!constant || !clip)
        return built;
    constant->m_Clip = clip;
    constant->m_StartTime = startTime;
    constant->m_StopTime = stopTime;
    constant->m_LoopTime = settings.loopTime;

    uint32_t* words = Array<uint32_t>(allocator, stream.size(), bytes);
    if (!stream.empty() && !words)
        return built;
    std::copy(stream.begin(), stream.end(), words);
    clip->m_StreamedClip.data = words;
    clip->m_StreamedClip.dataSize = uint32_t(stream.size());
    clip->m_StreamedClip.curveCount = streamedCount;

    // Without a usable rate the dense curves hold one frame, at the start.
    const bool rated = settings.sampleRate > 0.0f;
    const int32_t frameCount = denseCount == 0 ? 0 : (rated ? int32_t(std::ceil((stopTime - startTime) * settings.sampleRate)) + 1 : 1);
    float* samples = Array<float>(allocator, size_t(frameCount) * denseCount, bytes);
    if (denseCount > 0 && !samples)
        return built;
    for (int32_t f = 0; f < frameCount; ++f)
        for (uint32_t c = 0; c < denseCount; ++c)
            samples[size_t(f) * denseCount + c] =
                curves[streamedCount + c]->curve.EvaluateClamp(f == 0 ? startTime : startTime + float(f) / settings.sampleRate);
    {
        kinetra::animation::DenseClip& dense = clip->m_DenseClip;
        dense.m_FrameCount = frameCount;
        dense.m_CurveCount = denseCount;
        dense.m_SampleRate = rated ? settings.sampleRate : 0.0f;
        dense.m_BeginTime = startTime;
        dense.m_SampleArraySize = uint32_t(size_t(frameCount) * denseCount);
        dense.m_SampleArray = samples;
    }

    float* constants = Array<float>(allocator, counts[2], bytes);
    if (counts[2] > 0 && !constants)
        return built;
    for (uint32_t c = 0; c < counts[2]; ++c)
        IsConstant(curves[streamedCount + denseCount + c]->curve, constants[c]);
    clip->m_ConstantClip.curveCount = counts[2];
    clip->m_ConstantClip.data = constants;

    ValueDelta* deltas = Array<ValueDelta>(allocator, total, bytes);
    if (total > 0 && !deltas)
        return built;
    for (uint32_t i = 0; i < total; ++i)
    {
        deltas[i].m_Start = curves[i]->curve.EvaluateClamp(startTime);
        deltas[i].m_Stop = curves[i]->curve.EvaluateClamp(stopTime);
        if (curves[i]->muscleSlot >= 0 && uint32_t(curves[i]->muscleSlot) < kinetra::animation::kClipMuscleSlotCount)
            constant->m_IndexArray[curves[i]->muscleSlot] = int32_t(i);
    }
    constant->m_ValueArrayDelta = deltas;
    constant->m_ValueArrayDeltaCount = total;

    HeapAllocator heap;
    kinetra::animation::ClipMemory* memory = kinetra::animation::CreateClipMemory(clip, int32_t(total), heap);
    if (memory)
    {
        constant->m_MotionStartX = kinetra::animation::EvaluateMotion(*constant, *memory, startTime);
        constant->m_MotionStopX = kinetra::animation::EvaluateMotion(*constant, *memory, stopTime);
        kinetra::animation::DestroyClipMemory(memory, heap);
    }
    built.constant = constant;
    built.size = bytes;
    return built;
}

bool BuildInto(AnimationClip& clip, const std::vector<Binding>& bindings, const Settings& settings)
{
    BuiltClip built = Build(bindings, settings, clip.GetClipAllocator());
    if (!built.constant)
        return false;
    clip.SetMuscleClip(built.constant, built.size);
    clip.GetBindingConstant().genericBindings.swap(built.bindings);
    clip.SetAnimationType(AnimationClip::kGeneric);
    return true;
}
} // namespace ClipBuilder
