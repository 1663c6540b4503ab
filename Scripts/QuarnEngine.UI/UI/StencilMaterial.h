// QuarnEngine.UI.StencilMaterial: the shared, counted copies of materials that draw only where the
// stencil buffer holds a mask depth's value. One copy per (material, stencil value).
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Renderer.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;

class StencilMaterial final : public System::Object
{
    OXBIND_CLASS(StencilMaterial, System::Object)
public:
    class MatEntry final : public System::Object
    {
        OXBIND_CLASS(MatEntry, System::Object)
    public:
        MatEntry() = default;
        Ref<Material> baseMat;
        Ref<Material> customMat;
        int32_t count = 0;
        int32_t stencilID = 0;
    };

    // Null for a stencil value of 0 or less, a dead material, or one without "_Stencil" (warned).
    static Ref<Material> Add(Ref<Material> baseMat, int32_t stencilID);
    // Gives one holder's reference back; the last one destroys the copy. Unknown materials are ignored.
    static void Remove(Ref<Material> customMat);

private:
    static Ref<System::Collections::Generic::List<MatEntry>> Entries();
    static Ref<System::Collections::Generic::List<MatEntry>> m_List;
};
} // namespace QuarnEngine::UI
