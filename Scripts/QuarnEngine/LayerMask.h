// QuarnEngine.LayerMask: one bit per layer (bit n set: layer n included); names through the engine.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/String.h"

namespace QuarnEngine
{
struct LayerMask
{
    int32_t m_Mask;

    constexpr LayerMask() : m_Mask(0) {}

    int32_t get_value() const { return m_Mask; }
    void set_value(int32_t value) { m_Mask = value; }
    static int32_t op_Implicit(LayerMask mask) { return mask.m_Mask; }
    static LayerMask op_Implicit(int32_t intVal)
    {
        LayerMask mask;
        mask.m_Mask = intVal;
        return mask;
    }
    // "" and the error "Layer index out of bounds" outside 0..31.
    static Oxbind::Ref<System::String> LayerToName(int32_t layer);
    // -1 for an unknown name.
    static int32_t NameToLayer(Oxbind::Ref<System::String> layerName);
    // The bits of the named layers; unknown names add none. A null array raises.
    static int32_t GetMask(Oxbind::Ref<Oxbind::Array<System::String>> layerNames);

    OXBIND_STRUCT(LayerMask)
};
} // namespace QuarnEngine
