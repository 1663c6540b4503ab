#pragma once

// Type-tree shape of the terrain records that differs from the shared value traits: the bounds'
// two vectors carry the compound-math flag. The stream bytes are those of the shared traits.

#include "Runtime/Geometry/AABB.h"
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
} // namespace TerrainTransfer
