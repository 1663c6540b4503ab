#pragma once
// The Transfer functions of the value-array records, for laying record trees out as blobs.
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/math/SerializeMath.h"
#include "Runtime/kinetra/memory/OffsetPtrTransfer.h"

namespace kinetra
{
template<class TransferFunction>
void ValueConstant::Transfer(TransferFunction& transfer)
{
    static_assert(sizeof(ValueType) == sizeof(uint32_t));
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_TypeID, "m_TypeID");
    transfer.Transfer(reinterpret_cast<uint32_t&>(m_Type), "m_Type");
    transfer.Transfer(m_Index, "m_Index");
}

template<class TransferFunction>
void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    TransferOffsetPtrArray(transfer, m_Count, m_ValueArray, "m_Count", "m_ValueArray");
}

template<class Int, class Float, class Vector>
template<class TransferFunction>
void ValueGroups<Int, Float, Vector>::Transfer(TransferFunction& transfer)
{
    TransferOffsetPtrArray(transfer, m_BoolCount, m_BoolValues, "m_BoolCount", "m_BoolValues");
    // In streams the bool array is aligned as an array and as a field (one padding, both marked).
    if constexpr (!kIsBlobTransfer<TransferFunction>)
        transfer.Align();
    TransferOffsetPtrArray(transfer, m_IntCount, m_IntValues, "m_IntCount", "m_IntValues");
    TransferOffsetPtrArray(transfer, m_FloatCount, m_FloatValues, "m_FloatCount", "m_FloatValues");
    TransferOffsetPtrArray(transfer, m_PositionCount, m_PositionValues, "m_PositionCount", "m_PositionValues");
    TransferOffsetPtrArray(transfer, m_QuaternionCount, m_QuaternionValues, "m_QuaternionCount", "m_QuaternionValues");
    TransferOffsetPtrArray(transfer, m_ScaleCount, m_ScaleValues, "m_ScaleCount", "m_ScaleValues");
}
} // namespace kinetra
