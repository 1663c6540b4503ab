/*
 * Fills, serializes and looks up the area table. Reset restores the built-in entries and the cost
 * and edit rights of the user ones, Transfer passes the entries through under numbered names, and
 * GetLayerCost is the bounds-checked way to read a cost.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"

#include <cstdio>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(NavMeshLayers)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(NavMeshLayers)

NavMeshLayers* GetNavMeshLayers()
{
    return static_cast<NavMeshLayers*>(GetManagerPtrFromContext(kNavMeshLayers));
}

template<class TransferFunction>
void NavMeshLayerData::Transfer(TransferFunction& transfer)
{
    // The entry's own edit mode decides which of its fields an editor may change.
    const TransferMetaFlags nameFlags = (editType & kEditName) != 0 ? kNoTransferFlags : kNotEditableMask;
    // With only kEditCost set (value 2), the cost stays editable while the name is marked not
    // editable.
    const TransferMetaFlags costFlags = (editType & kEditCost) != 0 ? kNoTransferFlags : kNotEditableMask;
    transfer.Transfer(name, "name", nameFlags);
    transfer.Transfer(cost, "cost", costFlags);
    transfer.Transfer(editType, "editType", kHideInEditorMask | kNotEditableMask);
}

NavMeshLayers::NavMeshLayers(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

void NavMeshLayers::Reset()
{
    Super::Reset();
    m_Layers[kDefaultLayer] = {"Default", 1.0F, NavMeshLayerData::kEditCost};
    // No edit bits: both the name and the cost of this entry are locked in an editor.
    m_Layers[kNotWalkable] = {"Not Walkable", 1.0F, 0};
    m_Layers[kJumpLayer] = {"Jump", 2.0F, NavMeshLayerData::kEditCost};
    // User areas keep their names.
    for (int i = kBuiltinLayerCount; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0F;
        m_Layers[i].editType = NavMeshLayerData::kEditName | NavMeshLayerData::kEditCost;
    }
}

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remap pass is after object references, and the entries hold none.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        char name[32];
        for (int i = 0; i < kLayerCount; ++i)
        {
            // Indexes 0 to 2 become "Built-in Layer 0" to "Built-in Layer 2". The count then
            // restarts, so index 3 is "User Layer 0" and index 31 is "User Layer 28". These are
            // field names in the serialized data, so changing them would orphan saved values.
            if (i < kBuiltinLayerCount)
                std::snprintf(name, sizeof(name), "Built-in Layer %d", i);
            else
                std::snprintf(name, sizeof(name), "User Layer %d", i - kBuiltinLayerCount);
            transfer.Transfer(m_Layers[i], name);
        }
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(NavMeshLayers)

float NavMeshLayers::GetLayerCost(unsigned index) const
{
    // The index is unsigned, so a negative number passed by a caller turns into a huge one and
    // fails this same test.
    if (index >= unsigned(kLayerCount))
    {
        ErrorString("Index out of bounds");
        return 0.0F;
    }
    return m_Layers[index].cost;
}
