#pragma once
// Clips assembled by hand for the sampling and root-motion tests: a key stream written word by word,
// dense frames and constants, held in vectors the clip's offset pointers reach.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"

struct StreamKeyFixture
{
    uint32_t curve;
    float a, b, c, d;
};

// The words of a key stream: frame records in the order given.
class KeyStreamWriter
{
public:
    KeyStreamWriter& Frame(float time, std::initializer_list<StreamKeyFixture> keys)
    {
        Float(time);
        m_Words.push_back(uint32_t(keys.size()));
        for (const StreamKeyFixture& key : keys)
        {
            m_Words.push_back(key.curve);
            for (float value : {key.a, key.b, key.c, key.d})
                Float(value);
        }
        return *this;
    }
    std::vector<uint32_t>& Words() { return m_Words; }

private:
    void Float(float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, sizeof(word));
        m_Words.push_back(word);
    }
    std::vector<uint32_t> m_Words;
};

// The Clip and the arrays it points into; not copyable (offset pointers).
struct ClipFixture
{
    ClipFixture() = default;
    ClipFixture(const ClipFixture&) = delete;

    // S streamed curves over the stream's words, D dense curves of frames × D samples, constants.
    void Set(uint32_t streamedCount, std::vector<uint32_t> words, uint32_t denseCount, int32_t frameCount, float sampleRate, float beginTime,
             std::vector<float> samples, std::vector<float> constantValues)
    {
        stream = std::move(words);
        dense = std::move(samples);
        constants = std::move(constantValues);
        clip.m_StreamedClip.curveCount = streamedCount;
        clip.m_StreamedClip.dataSize = uint32_t(stream.size());
        clip.m_StreamedClip.data = stream.empty() ? nullptr : stream.data();
        clip.m_DenseClip.m_CurveCount = denseCount;
        clip.m_DenseClip.m_FrameCount = frameCount;
        clip.m_DenseClip.m_SampleRate = sampleRate;
        clip.m_DenseClip.m_BeginTime = beginTime;
        clip.m_DenseClip.m_SampleArraySize = uint32_t(dense.size());
        clip.m_DenseClip.m_SampleArray = dense.empty() ? nullptr : dense.data();
        clip.m_ConstantClip.curveCount = uint32_t(constants.size());
        clip.m_ConstantClip.data = constants.empty() ? nullptr : constants.data();
    }

    uint32_t CurveCount() const
    {
        return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.curveCount;
    }

    kinetra::animation::Clip clip;
    std::vector<uint32_t> stream;
    std::vector<float> dense;
    std::vector<float> constants;
};

// A muscle constant over a fixture's clip with start and stop values for every curve.
struct MuscleClipFixture
{
    MuscleClipFixture()
    {
        constant.m_Clip = &curves.clip;
    }
    MuscleClipFixture(const MuscleClipFixture&) = delete;

    void SetDeltas()
    {
        deltas.assign(curves.CurveCount(), kinetra::animation::ValueDelta());
        constant.m_ValueArrayDeltaCount = uint32_t(deltas.size());
        constant.m_ValueArrayDelta = deltas.empty() ? nullptr : deltas.data();
    }

    ClipFixture curves;
    kinetra::animation::ClipMuscleConstant constant;
    std::vector<kinetra::animation::ValueDelta> deltas;
};
