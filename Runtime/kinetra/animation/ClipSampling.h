#pragma once
// Sampling a clip's curves at a time. Streamed curves keep their current cubic segment in a per-clip
// cache that playing forwards advances by the frames passed since the last sample (a step back walks
// the stream again from its start); dense curves interpolate two sampled frames; constants are
// copied. The clip is shared and only read; the memory and output belong to one animator.
#include <cstdint>

namespace kinetra
{
namespace memory { class Allocator; }

namespace animation
{
struct Clip;
struct StreamedClip;
struct DenseClip;
struct ConstantClip;

// The key of one streamed curve that the cache holds: its frame time and coefficients a, b, c, d.
struct CurveTimeCache
{
    float time;
    float coeff[4];
};

struct StreamedClipMemory
{
    CurveTimeCache* caches = nullptr; // one per streamed curve, null without any
    uint32_t cacheCount = 0;
    float time = 0.0f;           // of the last seek; −∞ when none
    uint32_t readByteOffset = 0; // first frame record not applied yet
};

struct ClipMemory
{
    StreamedClipMemory m_StreamedClipCache;
    int32_t m_ConstantClipValueCount = 0; // constants EvaluateClip copies
};

struct ClipOutput
{
    float* m_Values = nullptr;
};

struct ClipInput
{
    float m_Time = 0.0f;
};

// curveCount lies between the streamed plus dense count and the clip's full count: fewer copies only
// the leading constants. Null when the allocator refuses the record or the streamed caches.
ClipMemory* CreateClipMemory(const Clip* clip, int32_t curveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
// The cache entries start cleared, so a curve the stream has not keyed yet reads 0.
void CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator);
void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator);
// Null, with nothing kept, when the allocator refuses the record or its values.
ClipOutput* CreateClipOutput(int32_t capacity, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// The curves at the input's time in curve-index order: streamed, dense, then the memory's constants.
void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output);
// One curve, any index of the clip.
float EvaluateClipAtIndex(const Clip* clip, const ClipInput* input, ClipMemory* memory, uint32_t index);

void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time);
void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output);
float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t index, float time);
void SampleClip(const DenseClip& clip, float time, float* output);
float SampleClipAtIndex(const DenseClip& clip, int32_t index, float time);
void SampleClip(const ConstantClip& clip, uint32_t count, float* output);
float SampleClipAtIndex(const ConstantClip& clip, int32_t index);

// The clip's layout, checked once where it is read: the key stream splits exactly into frame records
// in ascending time whose keys name streamed curves and number at least the streamed curves, the
// dense array holds its frames, and the dense curves have at least one frame. False with the reason
// (a static text) otherwise.
bool CheckClip(const Clip& clip, const char** reason);
} // namespace animation
} // namespace kinetra
