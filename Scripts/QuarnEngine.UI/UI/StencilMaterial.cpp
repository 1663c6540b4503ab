/*
 * Hands out copies of materials set up for a given stencil value and counts their holders. Add
 * looks for an entry with the same base material and value, and either raises its count or builds
 * a new copy. Remove finds the entry by the copy, lowers the count and destroys the copy at zero.
 * Both work on one static list, so each successful Add needs one matching Remove.
 */
#include "Scripts/QuarnEngine.UI/UI/StencilMaterial.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/Misc.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/HideFlags.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using System::String;
using QuarnEngine::Material;
using QuarnEngine::UI::StencilMaterial;

Ref<System::Collections::Generic::List<StencilMaterial::MatEntry>> StencilMaterial::m_List;

Ref<System::Collections::Generic::List<StencilMaterial::MatEntry>> StencilMaterial::Entries()
{
    // Built on first use, so no list exists until Add or Remove gets past its argument checks.
    if (m_List == nullptr)
        m_List = Oxbind::New<System::Collections::Generic::List<MatEntry>>();
    return m_List;
}

Ref<Material> StencilMaterial::Add(Ref<Material> baseMat, int32_t stencilID)
{
    if (stencilID <= 0 || !QuarnEngine::Object::op_Implicit(baseMat))
        return nullptr;
    if (!baseMat->HasProperty(String::New("_Stencil")))
    {
        Debug::LogWarning(String::New("Material ") + baseMat->get_name() + " doesn't have stencil properties", baseMat);
        return nullptr;
    }
    Ref<System::Collections::Generic::List<MatEntry>> entries = Entries();
    // A linear search on both keys. Adding the same material with value 1 twice returns one copy
    // with a count of 2, while value 2 gets a copy of its own.
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Ref<MatEntry> entry = entries->get_Item(i);
        if (QuarnEngine::Object::op_Equality(entry->baseMat, baseMat) && entry->stencilID == stencilID)
        {
            ++entry->count;
            return entry->customMat;
        }
    }
    Ref<MatEntry> entry = Oxbind::New<MatEntry>();
    entry->count = 1;
    entry->baseMat = baseMat;
    entry->stencilID = stencilID;
    // The changes below go to this copy, so other users of baseMat keep its original stencil
    // settings.
    entry->customMat = Oxbind::New<Material>(baseMat);
    entry->customMat->set_name(String::Format("Stencil {0} ({1})", stencilID, baseMat->get_name()));
    entry->customMat->set_hideFlags(HideFlags::HideAndDontSave);
    // "_Stencil" was checked on entry, but the compare property is optional, so it is set only
    // where the material has it.
    if (baseMat->HasProperty(String::New("_StencilComp")))
        entry->customMat->SetInt(String::New("_StencilComp"), 3);
    entry->customMat->SetInt(String::New("_Stencil"), stencilID);
    entries->Add(entry);
    return entry->customMat;
}

void StencilMaterial::Remove(Ref<Material> customMat)
{
    if (!QuarnEngine::Object::op_Implicit(customMat))
        return;
    Ref<System::Collections::Generic::List<MatEntry>> entries = Entries();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Ref<MatEntry> entry = entries->get_Item(i);
        if (!QuarnEngine::Object::op_Equality(entry->customMat, customMat))
            continue;
        // With a count of 2, the first Remove leaves 1 and the copy stays in use; the second
        // reaches 0 and destroys it.
        if (--entry->count == 0)
        {
            Misc::DestroyImmediate(entry->customMat);
            entry->baseMat = nullptr;
            // Removing during the loop is harmless to the index because the method returns
            // straight afterwards.
            entries->RemoveAt(i);
        }
        return;
    }
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI::StencilMaterial, MatEntry)

void StencilMaterial::MatEntry::Bind(ClassBuilder<MatEntry>& c)
{
    c.Field("baseMat", &MatEntry::baseMat);
    c.Field("customMat", &MatEntry::customMat);
    c.Field("count", &MatEntry::count);
    c.Field("stencilID", &MatEntry::stencilID);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, StencilMaterial)

void StencilMaterial::Bind(ClassBuilder<StencilMaterial>& c)
{
    c.StaticField("m_List", &StencilMaterial::m_List, Access::Private);
    c.Method("Add", &StencilMaterial::Add);
    c.Method("Remove", &StencilMaterial::Remove);
}
