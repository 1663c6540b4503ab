/*
 * Lets animation curves drive a renderer's materials, either by swapping the material in a slot or
 * by overriding a single property value. GenerateBinding parses a curve's path into a 32-bit
 * attribute without needing a renderer, BindValue turns that attribute into the word kept in the
 * BoundCurve, and the get and set methods decode the word each time they run. The binding objects
 * have no fields, so one instance of each class can serve many renderers; what differs per curve
 * is the target and the word.
 */
#include "Runtime/Filters/RendererAnimationBinding.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";

constexpr uint32_t kPropertyMask = 0x0FFFFFFFu;
constexpr int kComponentShift = 28;
constexpr int kKindShift = 30;

uint32_t PropertyOf(uint32_t attribute) { return attribute & kPropertyMask; }

// A bound property index in the 28 bits beside the kind and component: the name's 2-bit tag (user or
// built-in kind) moves down to bits 26-27, so a built-in name stays built-in.
constexpr uint32_t kBoundIndexMask = 0x03FFFFFFu;
constexpr int kBoundTagShift = 26;
constexpr int kNameTagShift = 30;
// Keeps the low 26 bits of the index and the tag from bits 30-31, so index 0x40000005 packs to
// 0x04000005. Bits 26-29 are dropped, which means the number below the tag must stay under
// 0x04000000 to survive the round trip.
uint32_t PackBoundProperty(int index)
{
    return (uint32_t(index) & kBoundIndexMask) | ((uint32_t(index) >> kNameTagShift) << kBoundTagShift);
}
// Undoes PackBoundProperty: 0x04000005 becomes 0x40000005 again. It accepts the whole attribute
// word, since the masks discard the component and kind bits above.
Lumaform::FastPropertyName BoundPropertyOf(uint32_t attribute)
{
    return Lumaform::FastPropertyName(
        int((attribute & kBoundIndexMask) | (((attribute >> kBoundTagShift) & 3u) << kNameTagShift)));
}
// The kind sits above the component, so the shifted value still needs masking; in KindOf the shift
// alone leaves just two bits.
int ComponentOf(uint32_t attribute) { return int((attribute >> kComponentShift) & 3u); }
int KindOf(uint32_t attribute) { return int(attribute >> kKindShift); }

float ComponentValue(const Vector4f& v, int component)
{
    return component == 0 ? v.x : component == 1 ? v.y : component == 2 ? v.z : v.w;
}

float ComponentValue(const ColorRGBAf& c, int component)
{
    return component == 0 ? c.r : component == 1 ? c.g : component == 2 ? c.b : c.a;
}

Renderer& TargetOf(const BoundCurve& bind)
{
    // The cast is unchecked, so these bindings must stay registered for renderers alone.
    return *static_cast<Renderer*>(bind.target);
}

// Swaps whole materials; object-reference curves only.
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0F; }
    void SetFloatValue(const BoundCurve&, float) const override {}

    void SetPPtrValue(const BoundCurve& bind, int instanceID) const override
    {
        Renderer& renderer = TargetOf(bind);
        const uint32_t slot = GetBoundCurveWord(bind);
        // The slot is fixed at binding time but the material count can change afterwards, so the
        // range is tested on each write and a slot past the end is ignored. With two materials,
        // slot 2 does nothing.
        if (slot < uint32_t(renderer.GetMaterialCount()))
            renderer.SetMaterial(PPtr<Quarn::Material>(instanceID), int(slot));
    }

    int GetPPtrValue(const BoundCurve& bind) const override
    {
        Renderer& renderer = TargetOf(bind);
        const uint32_t slot = GetBoundCurveWord(bind);
        // GetMaterial indexes the array directly, so the range test has to come first; 0 is the
        // answer for a slot the renderer lacks.
        if (slot >= uint32_t(renderer.GetMaterialCount()))
            return 0;
        return renderer.GetMaterial(int(slot)).GetInstanceID();
    }

    bool GenerateBinding(const QuarnStr& path, bool pptrCurve, GenericBinding& binding) const override
    {
        if (!pptrCurve || path.empty() || path.find('[') == QuarnStr::npos || path.find(']') == QuarnStr::npos)
            return false;
        if (path.compare(0, sizeof(kMaterialSlotPrefix) - 1, kMaterialSlotPrefix) != 0)
            return false;
        // atoi stops at the closing bracket, so "m_Materials.Array.data[2]" yields 2. No upper
        // limit applies here because no renderer is at hand; the accessors compare the slot with
        // the material count.
        const int index = std::atoi(path.c_str() + path.find('[') + 1);
        // -1 means no slot; other negative numbers would address memory before the array.
        if (index < 0)
            return false;
        binding.attribute = uint32_t(index);
        return true;
    }

    int BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        SetBoundCurveWord(bound, binding.attribute);
        return ClassID_Material;
    }
};

// Writes material properties into the renderer's own property block; float curves only.
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override
    {
        Renderer& renderer = TargetOf(bind);
        const Lumaform::FastPropertyName name = BoundPropertyOf(GetBoundCurveWord(bind));
        const int kind = KindOf(GetBoundCurveWord(bind));
        const int component = ComponentOf(GetBoundCurveWord(bind));

        // The block is asked first because SetFloatValue writes there, so an override wins over
        // the shared material. A property the block lacks falls through to the materials.
        if (const MaterialPropertyBlock* block = renderer.GetCustomProperties())
        {
            if (kind == kMaterialPropertyVector)
            {
                if (const Vector4f* value = block->FindVector(name))
                    return ComponentValue(*value, component);
            }
            else if (kind == kMaterialPropertyColor)
            {
                ColorRGBAf color;
                if (block->GetColor(name, color))
                    return ComponentValue(color, component);
            }
            else if (const float* value = block->FindFloat(name))
                return *value;
        }

        // The first material that has the property supplies the value, even when later slots
        // differ; empty slots are skipped.
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        {
            Quarn::Material* material = renderer.GetMaterial(i);
            if (material == nullptr || !material->HasProperty(name))
                continue;
            if (kind == kMaterialPropertyFloat)
                return material->GetFloat(name);
            // Vectors are read as colours here too, so x, y, z and w come from r, g, b and a.
            const ColorRGBAf color = material->GetColor(name);
            return ComponentValue(color, component);
        }
        return 0.0F;
    }

    void SetFloatValue(const BoundCurve& bind, float value) const override
    {
        Renderer& renderer = TargetOf(bind);
        MaterialPropertyBlock& block = renderer.GetPropertyBlockRememberToUpdateHash();
        const Lumaform::FastPropertyName name = BoundPropertyOf(GetBoundCurveWord(bind));
        const int kind = KindOf(GetBoundCurveWord(bind));
        // A vector or colour curve carries one component, so driving a whole colour takes four
        // curves, .r to .a, each passing its own component index.
        if (kind == kMaterialPropertyVector)
            block.ReplacePartialFloatProperty(name, value, 4, ComponentOf(GetBoundCurveWord(bind)));
        else if (kind == kMaterialPropertyColor)
            block.ReplacePartialFloatColorProperty(name, value, 4, ComponentOf(GetBoundCurveWord(bind)));
        else
            block.ReplacePropertyFloat(name, value);
        // The block getter leaves the hash to its caller. Recomputing must follow the write, or
        // the hash would describe the previous contents.
        renderer.ComputeCustomPropertiesHash();
    }

    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }

    bool GenerateBinding(const QuarnStr& path, bool pptrCurve, GenericBinding& binding) const override
    {
        const size_t prefixLength = sizeof(kMaterialPropertyPrefix) - 1;
        if (pptrCurve || path.compare(0, prefixLength, kMaterialPropertyPrefix) != 0)
            return false;
        const QuarnStr rest = path.substr(prefixLength);
        const size_t dot = rest.find('.');

        // Without a dot the whole rest is the name of a plain float property, and the component
        // stays 0.
        QuarnStr name = rest;
        int kind = kMaterialPropertyFloat;
        int component = 0;
        if (dot != QuarnStr::npos)
        {
            // Exactly one character must follow the first dot.
            if (rest.size() != dot + 2)
                return false;
            name = rest.substr(0, dot);
            switch (rest[dot + 1])
            {
                case 'r': kind = kMaterialPropertyColor; component = 0; break;
                case 'g': kind = kMaterialPropertyColor; component = 1; break;
                case 'b': kind = kMaterialPropertyColor; component = 2; break;
                case 'a': kind = kMaterialPropertyColor; component = 3; break;
                case 'x': kind = kMaterialPropertyVector; component = 0; break;
                case 'y': kind = kMaterialPropertyVector; component = 1; break;
                case 'z': kind = kMaterialPropertyVector; component = 2; break;
                case 'w': kind = kMaterialPropertyVector; component = 3; break;
                default: return false;
            }
        }
        // The mask clears the top four bits, because the component and kind are or-ed into them
        // next and a stray hash bit would alter both.
        const uint32_t hash = uint32_t(Lumaform::GenerateFastPropertyName28BitHash(name.c_str())) & kPropertyMask;
        // For "material._Color.g" kind and component are both 1, giving 0x50000000 plus the hash;
        // a name with no suffix has kind 2 and gives 0x80000000 plus the hash.
        binding.attribute = hash | (uint32_t(component) << kComponentShift) | (uint32_t(kind) << kKindShift);
        return true;
    }

    int BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        Lumaform::FastPropertyName name;
        name.InitBy28BitHash(int(PropertyOf(binding.attribute)));
        // The hash is exchanged for the name's index once, at binding, so the get and set methods
        // need no lookup by hash. Component and kind pass through unchanged in the top four bits.
        SetBoundCurveWord(bound, PackBoundProperty(name.index) | (binding.attribute & ~kPropertyMask));
        return ClassID_float;
    }
};

RendererAnimationBinding* gMaterialSlotBinding = nullptr;
RendererMaterialAnimationBinding* gMaterialPropertyBinding = nullptr;
}

void InitializeRendererAnimationBindingInterface()
{
    gMaterialSlotBinding = QUARN_NEW(RendererAnimationBinding, kMemAnimation);
    gMaterialPropertyBinding = QUARN_NEW(RendererMaterialAnimationBinding, kMemAnimation);
    // The objects are made even when there is no cache to register them with; the globals hold
    // them, so cleanup frees them either way.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
    {
        cache->RegisterIAnimationBinding(ClassID_Renderer, kRendererMaterialPPtrBinding, gMaterialSlotBinding);
        cache->RegisterIAnimationBinding(ClassID_Renderer, kRendererMaterialPropertyBinding, gMaterialPropertyBinding);
    }
}

void CleanupRendererAnimationBindingInterface()
{
    if (gMaterialSlotBinding != nullptr)
        QUARN_DELETE(gMaterialSlotBinding, kMemAnimation);
    if (gMaterialPropertyBinding != nullptr)
        QUARN_DELETE(gMaterialPropertyBinding, kMemAnimation);
}
