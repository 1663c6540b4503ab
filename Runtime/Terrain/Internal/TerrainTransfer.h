#pragma once

// Type-tree shapes of the terrain records that differ from the shared value traits: the bounds'
// two vectors carry the compound-math flag, and the 32-bit colour's word is hidden. The stream
// bytes are those of the shared traits.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeMathTypes.h"

namespace TerrainTransfer
{
inline constexpr TransferMetaFlags kCompoundMathFlag = TransferMetaFlags(0x200000u);

template<class TransferFunction>
void Bounds(TransferFunction& transfer, AABB& box, const char* name)
{
    if constexpr (TransferFunction::kIsProxyTransfer)
    {
        transfer.BeginTransfer(name, "AABB", reinterpret_cast<char*>(&box), kNoTransferFlags);
        transfer.Transfer(box.m_Center, "m_Center", kCompoundMathFlag);
        transfer.Transfer(box.m_Extent, "m_Extent", kCompoundMathFlag);
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(box, name);
}

template<class TransferFunction>
void Color32(TransferFunction& transfer, ColorRGBA32& color, const char* name)
{
    if constexpr (TransferFunction::kIsProxyTransfer)
    {
        transfer.BeginTransfer(name, "ColorRGBA", reinterpret_cast<char*>(&color), kNoTransferFlags);
        transfer.SetVersion(2);
        transfer.Transfer(*reinterpret_cast<unsigned int*>(&color.r), "rgba", TransferMetaFlags(1));
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(color, name);
}
} // namespace TerrainTransfer
