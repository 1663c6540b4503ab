/*
 * Turns layer names into bit masks and registers LayerMask with the binding layer. Single lookups
 * go straight to the engine, and GetMask builds on them, one lookup per array element.
 */
#include "Scripts/QuarnEngine/LayerMask.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::LayerMask;
using System::String;

Ref<String> LayerMask::LayerToName(int32_t layer)
{
    return Ref<String>::FromObject(QuarnEngine::ICalls::LayerMask_LayerToName(layer));
}

int32_t LayerMask::NameToLayer(Ref<String> layerName)
{
    return QuarnEngine::ICalls::LayerMask_NameToLayer(static_cast<String*>(layerName.GetObject()));
}

int32_t LayerMask::GetMask(Ref<Array<String>> layerNames)
{
    int32_t mask = 0;
    // Read once, before the loop; an empty array leaves the mask at 0.
    const int32_t count = layerNames->get_Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t layer = NameToLayer((*layerNames)[i]);
        // Without this test the & 31 would turn -1 into 31, and an unknown name would select layer
        // 31. Layers 8 and 10 give 256 | 1024 = 1280. The shift is unsigned because layer 31
        // reaches the sign bit; a repeated name changes nothing.
        if (layer != -1)
            mask |= static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) & 31u));
    }
    return mask;
}

OXBIND_DEFINE_STRUCT(QuarnEngine, LayerMask)
void LayerMask::Bind(ClassBuilder<LayerMask>& c)
{
    c.Field("m_Mask", &LayerMask::m_Mask, Access::Private);
    c.Property("value", &LayerMask::get_value, &LayerMask::set_value);
    // The two conversions share a name, so the signature picks which one is registered.
    c.Method("op_Implicit", Overload<int32_t(LayerMask)>(&LayerMask::op_Implicit));
    c.Method("op_Implicit", Overload<LayerMask(int32_t)>(&LayerMask::op_Implicit));
    c.Method("LayerToName", &LayerMask::LayerToName).Attribute<WrapperlessIcall>();
    c.Method("NameToLayer", &LayerMask::NameToLayer).Attribute<WrapperlessIcall>();
    c.Method("GetMask", &LayerMask::GetMask);
}
