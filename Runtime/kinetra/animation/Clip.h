#pragma once
// The curves of a clip as the animation core samples them: streamed (a key stream of cubic
// segments), dense (frames sampled at a fixed rate) and constant (one value per curve), and the value
// layout they fill. Curve indices run over the streamed curves, then the dense, then the constant.
// The record is read-only once loaded and lives in its asset's arena.
#include <cstdint>

#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
struct ValueArrayConstant;

namespace animation
{
struct StreamedClip
{
    uint32_t dataSize = 0; // 32-bit words of the key stream
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0; // frame-major, m_FrameCount × m_CurveCount values
    OffsetPtr<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ConstantClip
{
    uint32_t curveCount = 0;
    OffsetPtr<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
} // namespace animation
} // namespace kinetra
