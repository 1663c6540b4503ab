/*
 * Samples a clip's curves at a given time into one flat float array: streamed cubic keys first,
 * then dense frames, then constants. Only the streamed part keeps state between calls, a cache of
 * the latest key per curve and a read position in ClipMemory, which makes forward playback cheap
 * and a step back a re-read from the start. That memory is created for one clip and is written by
 * sampling, so concurrent evaluations need one each. The samplers index without bounds tests and
 * rely on the conditions that CheckClip establishes.
 */
#include "Runtime/kinetra/animation/ClipSampling.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/memory/Allocator.h"

namespace kinetra
{
namespace animation
{
namespace
{
// Lies below any finite time, so the first seek to one reads from the start of the stream.
constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();
constexpr uint32_t kFrameHeaderBytes = 8;
constexpr uint32_t kKeyBytes = 20;

// One key as it lies in the stream: a curve index of 4 bytes and four floats of 16, 20 in all. The
// assertion below keeps the copy size equal to the step between keys.
struct KeyRecord
{
    uint32_t curve;
    float coeff[4];
};
static_assert(sizeof(KeyRecord) == kKeyBytes);

// Copied bytewise, because a cast pointer would bring alignment and aliasing demands to raw stream
// bytes.
inline float ReadFloat(const uint8_t* bytes)
{
    float value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

inline uint32_t ReadWord(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// Horner form with the highest power first, in time since the key, so coeff[3] is the value at the
// key itself. With coefficients 0, 0, 2, 1, a key at 1 and a time of 1.5, u is 0.5 and the result
// is 2.
inline float Cubic(const CurveTimeCache& cache, float time)
{
    const float u = time - cache.time;
    return ((cache.coeff[0] * u + cache.coeff[1]) * u + cache.coeff[2]) * u + cache.coeff[3];
}

// The two frames around time and the fraction between them (negative before frame 0). The integral
// part is clamped before it becomes an index, so any time, also an unbounded one, stays in the array.
void PrepareBlendValues(const DenseClip& clip, float time, const float*& lower, const float*& upper, float& fraction)
{
    // Position in frames. At 30 frames a second from begin time 0, time 0.25 gives 7.5: frames 7
    // and 8 with fraction 0.5. In a clip of 10 frames, 9.2 takes frame 9 twice, so the fraction no
    // longer matters.
    const float x = (time - clip.m_BeginTime) * clip.m_SampleRate;
    float integral;
    fraction = std::modf(x, &integral);
    // Needs at least one frame; with none, last would be -1 and index before the array.
    const int32_t last = clip.m_FrameCount - 1;
    int32_t i0;
    int32_t i1;
    // −1 < x < 0 has the integral part −0: frames 0 and 1, extrapolated along by the negative fraction.
    if (!(integral >= 0.0f))
        i0 = i1 = 0;
    else if (integral >= float(last))
        i0 = i1 = last;
    else
    {
        i0 = int32_t(integral);
        i1 = i0 + 1 > last ? last : i0 + 1;
    }
    const float* samples = clip.m_SampleArray.Get();
    // Samples lie frame after frame, one float per curve: with 3 curves, frame 7 starts at element
    // 21.
    lower = samples + size_t(i0) * clip.m_CurveCount;
    upper = samples + size_t(i1) * clip.m_CurveCount;
}
} // namespace

void CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator)
{
    // Value-initialised: cleared.
    memory.caches = clip.curveCount > 0 ? allocator.ConstructArray<CurveTimeCache>(clip.curveCount, 4) : nullptr;
    // A failed allocation leaves a count of zero and null caches. Nothing is returned, so the
    // caller must look at the pointer.
    memory.cacheCount = memory.caches != nullptr ? clip.curveCount : 0;
    memory.time = kNegativeInfinity;
    memory.readByteOffset = 0;
}

void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator)
{
    allocator.Deallocate(memory.caches);
    memory.caches = nullptr;
}

// Returns null if either allocation fails. curveCount is the total over all three parts, and the
// result must be released with DestroyClipMemory.
ClipMemory* CreateClipMemory(const Clip* clip, int32_t curveCount, memory::Allocator& allocator)
{
    ClipMemory* memory = allocator.Construct<ClipMemory>(4);
    if (!memory)
        return nullptr;
    // The constants are what remains of the total: 10 curves with 4 streamed and 3 dense leave 3.
    // EvaluateClip copies this many, so the clip must hold that many constants; zero or less
    // copies none.
    memory->m_ConstantClipValueCount = curveCount - int32_t(clip->m_StreamedClip.curveCount) - int32_t(clip->m_DenseClip.m_CurveCount);
    CreateStreamedClipMemory(clip->m_StreamedClip, memory->m_StreamedClipCache, allocator);
    // Sampling writes every streamed curve's cache: a memory without them is no memory.
    if (clip->m_StreamedClip.curveCount > 0 && memory->m_StreamedClipCache.caches == nullptr)
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    // The caches go first, as their pointer lives inside the memory released next.
    DestroyStreamedClipMemory(memory->m_StreamedClipCache, allocator);
    allocator.Deallocate(memory);
}

// capacity must cover every curve of the clips evaluated into it, since EvaluateClip writes
// without knowing the size. A capacity of zero or less allocates no values.
ClipOutput* CreateClipOutput(int32_t capacity, memory::Allocator& allocator)
{
    ClipOutput* output = allocator.Construct<ClipOutput>(4);
    if (output && capacity > 0 && !(output->m_Values = allocator.ConstructArray<float>(size_t(capacity), 4)))
    {
        // An output without its values would have clips sampled through null.
        allocator.Deallocate(output);
        return nullptr;
    }
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

// Bounded by the stream's words: a time past the closing frame stops at the stream's end.
void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time)
{
    // The caches already match this time, so reading several single curves at one time costs one
    // seek.
    if (time == memory.time)
        return;
    // The stream can only be read forward and later keys have overwritten earlier ones, so going
    // back means replaying from the first frame.
    if (memory.time > time)
    {
        memory.time = kNegativeInfinity;
        memory.readByteOffset = 0;
    }
    const uint8_t* stream = reinterpret_cast<const uint8_t*>(clip.data.Get());
    const size_t end = size_t(clip.dataSize) * sizeof(uint32_t);
    size_t offset = memory.readByteOffset;
    CurveTimeCache* caches = memory.caches;
    while (offset + kFrameHeaderBytes <= end)
    {
        const float frameTime = ReadFloat(stream + offset);
        // A frame exactly at time is applied; a later one stays unread, with offset left on its
        // header for the next seek. With frames at 0, 1 and 2, a seek to 1.5 applies the first
        // two, and a following seek to 2 begins at the third.
        if (frameTime > time)
            break;
        const uint32_t keyCount = ReadWord(stream + offset + 4);
        const uint8_t* key = stream + offset + kFrameHeaderBytes;
        for (uint32_t k = 0; k < keyCount; ++k, key += kKeyBytes)
        {
            KeyRecord record;
            std::memcpy(&record, key, sizeof(record));
            // record.curve is used as it comes; CheckClip is what rejects an index beyond the
            // caches.
            CurveTimeCache& cache = caches[record.curve];
            cache.time = frameTime;
            std::memcpy(cache.coeff, record.coeff, sizeof(cache.coeff));
        }
        // A frame with 2 keys takes 8 + 40 = 48 bytes.
        offset += kFrameHeaderBytes + size_t(keyCount) * kKeyBytes;
    }
    memory.time = time;
    memory.readByteOffset = uint32_t(offset);
}

void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output)
{
    SeekClip(clip, memory, time);
    const CurveTimeCache* caches = memory.caches;
    const uint32_t count = clip.curveCount;
    for (uint32_t i = 0; i < count; ++i)
        output[i] = Cubic(caches[i], time);
}

// index counts within the streamed curves. The seek still updates the caches of all curves, not
// just this one.
float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t index, float time)
{
    SeekClip(clip, memory, time);
    return Cubic(memory.caches[index], time);
}

void SampleClip(const DenseClip& clip, float time, float* output)
{
    const float* lower;
    const float* upper;
    float fraction;
    PrepareBlendValues(clip, time, lower, upper, fraction);
    // A negative fraction extends the line backwards: samples 2 and 4 with fraction -0.25 give
    // 1.5.
    for (uint32_t c = 0; c < clip.m_CurveCount; ++c)
        output[c] = lower[c] + (upper[c] - lower[c]) * fraction;
}

float SampleClipAtIndex(const DenseClip& clip, int32_t index, float time)
{
    const float* lower;
    const float* upper;
    float fraction;
    PrepareBlendValues(clip, time, lower, upper, fraction);
    return lower[index] + (upper[index] - lower[index]) * fraction;
}

// The number of values comes from the caller, not from clip.curveCount. With zero the data is not
// touched, so a clip without constants needs no array.
void SampleClip(const ConstantClip& clip, uint32_t count, float* output)
{
    if (count > 0)
        std::memcpy(output, clip.data.Get(), sizeof(float) * count);
}

float SampleClipAtIndex(const ConstantClip& clip, int32_t index)
{
    return clip.data[size_t(index)];
}

// Writes the parts back to back. With 4 streamed, 3 dense and 3 constant curves they fill slots 0
// to 3, 4 to 6 and 7 to 9.
void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output)
{
    const float time = input->m_Time;
    float* cursor = output->m_Values;
    if (clip->m_StreamedClip.curveCount > 0)
    {
        SampleClip(clip->m_StreamedClip, memory->m_StreamedClipCache, time, cursor);
        cursor += clip->m_StreamedClip.curveCount;
    }
    if (clip->m_DenseClip.m_CurveCount > 0)
    {
        SampleClip(clip->m_DenseClip, time, cursor);
        cursor += clip->m_DenseClip.m_CurveCount;
    }
    if (memory->m_ConstantClipValueCount > 0)
        SampleClip(clip->m_ConstantClip, uint32_t(memory->m_ConstantClipValueCount), cursor);
}

// Uses the same numbering as EvaluateClip's output. With 4 streamed and 3 dense curves, index 8
// becomes 4 after the first subtraction, which is past the dense part, and so reads constant 1. A
// streamed index also moves the read position shared with EvaluateClip.
float EvaluateClipAtIndex(const Clip* clip, const ClipInput* input, ClipMemory* memory, uint32_t index)
{
    const uint32_t streamed = clip->m_StreamedClip.curveCount;
    if (index < streamed)
        return SampleClipAtIndex(clip->m_StreamedClip, memory->m_StreamedClipCache, int32_t(index), input->m_Time);
    // The unsigned subtraction cannot wrap, since smaller indices have already returned.
    if (index - streamed < clip->m_DenseClip.m_CurveCount)
        return SampleClipAtIndex(clip->m_DenseClip, int32_t(index - streamed), input->m_Time);
    return SampleClipAtIndex(clip->m_ConstantClip, int32_t(index - streamed - clip->m_DenseClip.m_CurveCount));
}

// Returns false at the first broken condition and points reason at its text; on success reason is
// left unwritten.
bool CheckClip(const Clip& clip, const char** reason)
{
    const StreamedClip& streamed = clip.m_StreamedClip;
    if (streamed.dataSize > 0 && streamed.data.IsNull())
        return *reason = "the key stream has no words", false;
    const uint8_t* stream = reinterpret_cast<const uint8_t*>(streamed.data.Get());
    const size_t end = size_t(streamed.dataSize) * sizeof(uint32_t);
    size_t offset = 0;
    uint64_t keys = 0;
    float previous = kNegativeInfinity;
    while (offset < end)
    {
        if (end - offset < kFrameHeaderBytes)
            return *reason = "the key stream ends inside a frame record", false;
        const float frameTime = ReadFloat(stream + offset);
        // Written as a negation so that a NaN time fails too. Equal times pass.
        if (!(frameTime >= previous))
            return *reason = "the key stream's frames are not in ascending time", false;
        previous = frameTime;
        const uint64_t keyCount = ReadWord(stream + offset + 4);
        offset += kFrameHeaderBytes;
        // The product is taken in 64 bits, where no 32-bit key count can overflow it, and is
        // compared with the bytes left, so offset never passes the end.
        if (keyCount * kKeyBytes > end - offset)
            return *reason = "the key stream ends inside a frame's keys", false;
        keys += keyCount;
        for (uint64_t k = 0; k < keyCount; ++k, offset += kKeyBytes)
            if (ReadWord(stream + offset) >= streamed.curveCount)
                return *reason = "a key names a curve beyond the streamed curves", false;
    }
    // Every streamed curve is keyed before it is sampled, and the memory holds a cache per curve: a
    // count beyond the stream's keys would be allocated and cleared for curves that do not exist.
    if (streamed.curveCount > keys)
        return *reason = "the streamed curve count exceeds the keys of its stream", false;
    const DenseClip& dense = clip.m_DenseClip;
    // Tested before the product below, where the cast would turn a negative count into a huge one.
    if (dense.m_FrameCount < 0)
        return *reason = "the dense frame count is negative", false;
    if (uint64_t(dense.m_FrameCount) * dense.m_CurveCount > dense.m_SampleArraySize)
        return *reason = "the dense sample array is shorter than its frames", false;
    // The product above is zero here and passes, yet sampling needs a frame to read.
    if (dense.m_CurveCount > 0 && dense.m_FrameCount == 0)
        return *reason = "dense curves without a frame", false;
    if (clip.m_ConstantClip.curveCount > 0 && clip.m_ConstantClip.data.IsNull())
        return *reason = "the constant values are missing", false;
    if (dense.m_SampleArraySize > 0 && dense.m_SampleArray.IsNull())
        return *reason = "the dense samples are missing", false;
    return true;
}
} // namespace animation
} // namespace kinetra
