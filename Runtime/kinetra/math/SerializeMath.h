#pragma once
// The animation core's vector and transform in transfers: float4 as its four lanes "x", "y", "z",
// "w"; xform as its "t", "q" and "s".
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/kinetra/math/Xform.h"

template<>
struct SerializeTraits<math::float4>
{
    static const char* GetTypeString() { return "float4"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = 16;
    static constexpr bool kIsBlockCopyable = true;

    template<class TransferFunction>
    static void Transfer(math::float4& data, TransferFunction& transfer)
    {
        float* lanes = reinterpret_cast<float*>(&data.v);
        transfer.Transfer(lanes[0], "x");
        transfer.Transfer(lanes[1], "y");
        transfer.Transfer(lanes[2], "z");
        transfer.Transfer(lanes[3], "w");
    }
};

template<>
struct SerializeTraits<math::xform>
{
    static const char* GetTypeString() { return "xform"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = 48;
    static constexpr bool kIsBlockCopyable = true;

    template<class TransferFunction>
    static void Transfer(math::xform& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.t, "t");
        transfer.Transfer(data.q, "q");
        transfer.Transfer(data.s, "s");
    }
};
