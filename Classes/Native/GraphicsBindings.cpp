// QuarnEngine.Renderer, QualitySettings, Graphics, Shader and Material: renderers' switches,
// materials, bounds and sorting; the two quality values; the full-screen blit; property ids and
// material properties.
#include <string>

#include "Classes/Native/ValueTypeLayouts.h"
#include "Platform/Oxbind/Array.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ScriptingPropertyNames.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Texture.h"

namespace
{
using RendererSelf = ReadOnlyScriptingObjectOfType<Renderer>;
using MaterialSelf = ReadOnlyScriptingObjectOfType<Quarn::Material>;
using MaterialArgument = ReadOnlyScriptingObjectOfType<Quarn::Material>;

// The material members further down take a property as a plain integer, the one PropertyToID hands
// to scripts, and turn it back into the engine's name type here.
Lumaform::FastPropertyName Property(int id)
{
    return Lumaform::FastPropertyName(id);
}

bool Renderer_Get_Custom_PropEnabled(RendererSelf self)
{
    return self.GetReference().GetEnabled();
}

void Renderer_Set_Custom_PropEnabled(RendererSelf self, unsigned char enabled)
{
    // The flag arrives as a byte, and a value other than 0 switches the renderer on.
    self.GetReference().SetEnabled(enabled != 0);
}

ScriptingObject* Renderer_Get_Custom_PropMaterial(RendererSelf self)
{
    // Reading the property can change the renderer: slot 0 is given its own instance of the
    // material, and that instance is returned.
    return Scripting::ScriptingWrapperFor(self.GetReference().GetAndAssignInstantiatedMaterial(0, false));
}

// Both material setters: at least one slot, then slot 0 by id, without loading or instantiating.
void AssignFirstMaterial(Renderer& renderer, PPtr<Quarn::Material> material)
{
    const int count = renderer.GetMaterialCount();
    // A renderer without slots grows to one so that slot 0 exists for the next call. A larger
    // count is kept: with 3 slots, slots 1 and 2 stay in place and slot 0 alone is replaced.
    renderer.SetMaterialCount(count <= 1 ? 1 : count);
    renderer.SetMaterial(material, 0);
}

// Does the same work as the shared setter. The two properties differ in their getters, where this
// one hands out an instance and the shared one does not.
void Renderer_Set_Custom_PropMaterial(RendererSelf self, MaterialArgument material)
{
    AssignFirstMaterial(self.GetReference(), material);
}

ScriptingObject* Renderer_Get_Custom_PropSharedMaterial(RendererSelf self)
{
    Renderer& renderer = self.GetReference();
    // Without a slot there is no slot 0 to read, so the script gets null.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    // This is the assigned material itself and not an instance, so a change made through it shows
    // on whatever else uses that material.
    return Scripting::ScriptingWrapperFor(static_cast<Quarn::Material*>(renderer.GetMaterial(0)));
}

void Renderer_Set_Custom_PropSharedMaterial(RendererSelf self, MaterialArgument material)
{
    AssignFirstMaterial(self.GetReference(), material);
}

// Every slot gets the renderer's own copy; a second read returns the same copies.
ScriptingObject* Renderer_Get_Custom_PropMaterials(RendererSelf self)
{
    Renderer& renderer = self.GetReference();
    const int count = renderer.GetMaterialCount();
    // The array has one element per slot, so a renderer without slots gives an empty array and not
    // null.
    Oxbind::Ref<Oxbind::Array<QuarnEngine::Material>> materials = Oxbind::Array<QuarnEngine::Material>::New(count);
    for (int i = 0; i < count; ++i)
        (*materials)[i] = Oxbind::Ref<QuarnEngine::Material>::FromObject(
            Scripting::ScriptingWrapperFor(renderer.GetAndAssignInstantiatedMaterial(i, false)));
    return materials.GetObject();
}

// Worked out from the renderer's game object at the time of the read, in world space.
AABB Renderer_Get_Custom_PropBounds(RendererSelf self)
{
    return CalculateWorldAABB(self.GetReference().GetGameObject());
}

void Renderer_Set_Custom_PropSortingLayerName(RendererSelf self, ICallString name)
{
    Renderer& renderer = self.GetReference();
    renderer.SetSortingLayerName(name.AsUTF8());
}

// The layer is set by name but read back as its user id, so the two accessors do not mirror each
// other.
int32_t Renderer_Get_Custom_PropSortingLayerID(RendererSelf self)
{
    return self.GetReference().GetSortingLayerUserID();
}

int32_t Renderer_Get_Custom_PropSortingOrder(RendererSelf self)
{
    return self.GetReference().GetSortingOrder();
}

// Cut to the low 16 bits, read as signed: 40000 becomes -25536.
void Renderer_Set_Custom_PropSortingOrder(RendererSelf self, int32_t order)
{
    // Orders that lie 65536 apart come out the same: 65536 is stored as 0 and 32768 as -32768. A
    // script that reads the order back sees the stored value, not the one it passed.
    self.GetReference().SetSortingOrder(static_cast<int16_t>(static_cast<uint16_t>(order)));
}

int32_t QualitySettings_Get_Custom_PropAntiAliasing()
{
    // Fetched as a pointer because there may be no settings object; scripts then read 0.
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent().antiAliasing : 0;
}

int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    return GetActiveColorSpace();
}

// Null and destroyed arguments reach the blit as null: a null destination is the back buffer.
void Graphics_CUSTOM_Blit(ReadOnlyScriptingObjectOfType<Texture> source, ReadOnlyScriptingObjectOfType<RenderTexture> dest)
{
    ImageFilters::Blit(source.GetPtr(), dest.GetPtr());
}

int32_t Shader_CUSTOM_PropertyToID(ICallString name)
{
    // The integer returned here is the id that the material members below expect, so scripts can
    // look a name up once and keep the result.
    return ScriptingStringToProperty(name);
}

// The source is resolved first: a null one raises before anything is made.
void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectOfType<Quarn::Material> mono, MaterialArgument source)
{
    Quarn::Material& original = source.GetReference();
    Quarn::Material* material = Quarn::Material::CreateMaterial(original, 0);
    // The script object already exists when this runs. From this line on it stands for the new
    // material, and the property drawers are applied after that.
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), material);
    material->ApplyMaterialPropertyDrawers();
}

ColorRGBAf Material_CUSTOM_GetColor(MaterialSelf self, int id)
{
    return self.GetReference().GetColor(Property(id));
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(MaterialSelf self, int id, const ColorRGBAf& color)
{
    self.GetReference().SetColor(Property(id), color);
}

ScriptingObject* Material_CUSTOM_GetTexture(MaterialSelf self, int id)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetTexture(Property(id)));
}

// A null or destroyed texture clears the property.
void Material_CUSTOM_SetTexture(MaterialSelf self, int id, ReadOnlyScriptingObjectOfType<Texture> texture)
{
    self.GetReference().SetTexture(Property(id), texture.GetPtr());
}

void Material_CUSTOM_SetFloat(MaterialSelf self, int id, float value)
{
    self.GetReference().SetFloat(Property(id), value);
}

bool Material_CUSTOM_HasProperty(MaterialSelf self, int id)
{
    return self.GetReference().HasProperty(Property(id));
}

int32_t Material_Get_Custom_PropRenderQueue(MaterialSelf self)
{
    // Reports the queue in effect, not the stored custom value. After a script sets -1, reading
    // the property gives the shader's queue.
    return self.GetReference().GetActualRenderQueue();
}

// Any value: a negative one hands the queue back to the shader.
void Material_Set_Custom_PropRenderQueue(MaterialSelf self, int32_t queue)
{
    Quarn::Material& material = self.GetReference();
    // The comparison is with the custom value and not with the queue in effect. If the custom
    // value is -1 and the shader's queue is 2000, setting 2000 still stores 2000 as custom.
    // Repeating a value writes nothing.
    if (material.GetCustomRenderQueue() != queue)
        material.SetCustomRenderQueue(queue);
}
} // namespace

// The functions above have internal linkage, so their registration has to be expanded in this same
// source file.
QUARN_ICALLS_GRAPHICS(QUARN_DEFINE_ICALL_REGISTRAR)
