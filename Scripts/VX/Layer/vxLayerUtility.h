// vx.vxLayerUtility: layer names to numbers and culling masks, and layers or sorting layers set on a
// whole hierarchy. A name that names no layer counts as layer 0.
#pragma once

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Component.h"

namespace vx
{
using Oxbind::Ref;

class vxLayerUtility : public System::Object
{
    OXBIND_CLASS(vxLayerUtility, System::Object)
public:
    static int32_t NameToLayerSafe(Ref<System::String> a_oLayerName);
    static int32_t LayerNameToCullingMask(Ref<System::String> a_oLayerName);
    static int32_t RemoveLayerNameFromCullingMask(Ref<System::String> a_oLayerName, int32_t a_iCullingMask);
    // The object itself and every descendant, inactive ones included.
    static void SetLayerRecursively(Ref<System::String> a_oLayerName, Ref<QuarnEngine::Component> a_rComponent);
    // Here the name is a sorting layer's.
    static void SetSpriteLayerRecursively(Ref<System::String> a_oLayerName, Ref<QuarnEngine::Component> a_rComponent);
};
} // namespace vx
