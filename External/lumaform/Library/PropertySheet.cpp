/*
 * Stores property values by interned name index and hands out references or pointers to them, with
 * shared defaults for absent floats, vectors and buffers. Setting a texture updates its TexEnv and
 * the "_ST" and "_TexelSize" vectors its property points at, which live in the sheet's vector map
 * or, for built-in names, in the device. Changes that add a value or move or resize an array draw
 * a new layout stamp, so cached addresses can be checked. The sheet owns its TexEnv objects.
 */
#include "External/lumaform/Library/PropertySheet.h"

#include <atomic>
#include <cstring>
#include <string>

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace Lumaform
{
// Static storage lets the getters return these by reference when a property is absent.
const float PropertySheet::defaultFloat = 0.0F;
const Vector4f PropertySheet::defaultColor = {0.0F, 0.0F, 0.0F, 0.0F};
const uint32_t PropertySheet::defaultBuffer = 0;

namespace
{
// Bytes of one name-and-value entry of each map, as the memory report counts them.
enum
{
    // A 4-byte name index plus the value: 4 + 4 for a float, 4 + 16 for a vector, 4 + 8 for an
    // offset and count. Map node overhead is not included.
    kFloatEntryBytes = 8,
    kVectorEntryBytes = 20,
    kValueEntryBytes = 12,
    kTexEnvEntryBytes = 16,
};
} // namespace

namespace
{
// One counter serves all sheets, which is what makes stamps differ between them. It starts at 1,
// so 0 is not handed out as a stamp. Relaxed order is enough because only uniqueness matters.
std::atomic<uint64_t> gNextLayoutStamp{1};

uint64_t NewLayoutStamp() { return gNextLayoutStamp.fetch_add(1, std::memory_order_relaxed); }
} // namespace

const char* GetTextureDimensionName(TextureDimension dim)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    // The unsigned cast covers both ends with one test: -1 becomes 4294967295 and gives "unknown".
    // The names must stay in the enum's order.
    return unsigned(dim) <= unsigned(kTexDimAny) ? kNames[dim] : "unknown";
}

PropertySheet::PropertySheet() : m_ValueBuffer(kMemDynamicArray), m_LayoutStamp(NewLayoutStamp()) {}

// Array offsets remain valid because the whole float buffer is copied. Textures need their own
// pass: each TexEnv is cloned, and its vector pointers must lead to this sheet's vectors instead
// of the source's. The owner material is not carried over, and the copy gets its own stamp since
// its values have other addresses.
PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(), m_Floats(other.m_Floats), m_Vectors(other.m_Vectors), m_Values(other.m_Values),
      m_ValueBuffer(other.m_ValueBuffer), m_ColorTags(other.m_ColorTags), m_ComputeBuffers(other.m_ComputeBuffers),
      m_LayoutStamp(NewLayoutStamp())
{
    for (const TexEnvs::value_type& entry : other.m_TexEnvs)
    {
        TextureProperty property;
        property.texEnv = new TexEnv(*entry.second.texEnv);
        property.texEnv->SetOwnerSheet(this);
        InitTextureProperty(FastPropertyName(entry.first), property, &entry.second);
        m_TexEnvs.emplace(entry.first, property);
    }
}

// Frees the environments only; the vectors the properties point at belong to the vector map or the
// device.
PropertySheet::~PropertySheet()
{
    for (TexEnvs::value_type& entry : m_TexEnvs)
        delete entry.second.texEnv;
}

// Overwriting keeps the entry's address, so only a new entry changes the stamp.
void PropertySheet::SetFloat(const FastPropertyName& name, float value)
{
    const std::pair<Floats::iterator, bool> entry = m_Floats.try_emplace(name.index, value);
    if (entry.second)
        m_LayoutStamp = NewLayoutStamp();
    else
        entry.first->second = value;
}

const float& PropertySheet::GetFloat(const FastPropertyName& name) const
{
    const float* value = FindFloat(name);
    return value ? *value : defaultFloat;
}

void PropertySheet::SetVector(const FastPropertyName& name, const float* v) { SetVector(name, v[0], v[1], v[2], v[3]); }

void PropertySheet::SetVector(const FastPropertyName& name, float x, float y, float z, float w)
{
    const std::pair<Vectors::iterator, bool> entry = m_Vectors.try_emplace(name.index);
    if (entry.second)
        m_LayoutStamp = NewLayoutStamp();
    entry.first->second.Set(x, y, z, w);
}

// Index runs from 0 for x to 3 for w. A vector that did not exist starts at zero, so setting index
// 2 to 5 gives (0, 0, 5, 0).
void PropertySheet::SetVectorIndexed(const FastPropertyName& name, int index, float value)
{
    Vectors::iterator it = m_Vectors.find(name.index);
    if (it == m_Vectors.end())
    {
        it = m_Vectors.emplace(name.index, Vector4f{0.0F, 0.0F, 0.0F, 0.0F}).first;
        m_LayoutStamp = NewLayoutStamp();
    }
    (&it->second.x)[index] = value;
}

const Vector4f& PropertySheet::GetVector(const FastPropertyName& name) const
{
    const Vector4f* value = FindVector(name);
    return value ? *value : defaultColor;
}

// Arrays share one buffer and are reused in place unless they grow. Setting 4 floats, then 16,
// then 4 puts them at offset 0, then 4, and leaves them at 4; another 16 goes to offset 20,
// because the count had dropped to 4. The values must not point into this buffer, as resizing may
// move it.
void PropertySheet::SetValueProp(const FastPropertyName& name, int count, const float* values)
{
    Values::iterator it = m_Values.find(name.index);
    if (it == m_Values.end() || it->second.count < count)
    {
        // A grown entry moves to fresh space; its old floats stay behind unreferenced.
        const int offset = int(m_ValueBuffer.size());
        m_ValueBuffer.resize_uninitialized(m_ValueBuffer.size() + size_t(count));
        // Resizing can move the whole buffer, so addresses of the other arrays may change too.
        m_LayoutStamp = NewLayoutStamp();
        if (it == m_Values.end())
            it = m_Values.emplace(name.index, ValueProperty{offset, count}).first;
        else
            it->second.offset = offset;
    }
    // With a count of 0 the values are not read and may be null.
    if (count > 0)
        std::memcpy(m_ValueBuffer.data() + it->second.offset, values, sizeof(float) * size_t(count));
    // A shorter array keeps its address, but its new count must still show in the stamp.
    if (it->second.count != count)
        m_LayoutStamp = NewLayoutStamp();
    it->second.count = count;
}

// The pointer holds until some array in the sheet is added or grows.
const float* PropertySheet::GetValueProp(const FastPropertyName& name, int* outCount) const
{
    const ValueProperty* value = FindValueProp(name);
    if (!value)
        return nullptr;
    *outCount = value->count;
    return m_ValueBuffer.data() + value->offset;
}

const uint32_t& PropertySheet::GetComputeBuffer(const FastPropertyName& name) const
{
    const uint32_t* value = FindComputeBuffer(name);
    return value ? *value : defaultBuffer;
}

// Map nodes do not move, so the pointer survives later inserts.
const float* PropertySheet::FindFloat(const FastPropertyName& name) const
{
    Floats::const_iterator it = m_Floats.find(name.index);
    return it != m_Floats.end() ? &it->second : nullptr;
}

const Vector4f* PropertySheet::FindVector(const FastPropertyName& name) const
{
    Vectors::const_iterator it = m_Vectors.find(name.index);
    return it != m_Vectors.end() ? &it->second : nullptr;
}

// Gives the place in the buffer, not the floats: add the offset to the value buffer's start.
const PropertySheet::ValueProperty* PropertySheet::FindValueProp(const FastPropertyName& name) const
{
    Values::const_iterator it = m_Values.find(name.index);
    return it != m_Values.end() ? &it->second : nullptr;
}

const uint32_t* PropertySheet::FindComputeBuffer(const FastPropertyName& name) const
{
    ComputeBuffers::const_iterator it = m_ComputeBuffers.find(name.index);
    return it != m_ComputeBuffers.end() ? &it->second : nullptr;
}

// A colour tag alone does not count as a property.
bool PropertySheet::HasProperty(const FastPropertyName& name) const
{
    const int key = name.index;
    return m_Floats.count(key) || m_Vectors.count(key) || m_Values.count(key) || m_TexEnvs.count(key) ||
           m_ComputeBuffers.count(key);
}

// An estimate. The float buffer counts in full, including ranges left behind by grown arrays.
int PropertySheet::GetMemoryUsage() const
{
    return int(sizeof(PropertySheet)) +
           kFloatEntryBytes * int(m_Floats.size() + m_ColorTags.size() + m_ComputeBuffers.size()) +
           kVectorEntryBytes * int(m_Vectors.size()) + kValueEntryBytes * int(m_Values.size()) +
           int(sizeof(float)) * int(m_ValueBuffer.size()) + kTexEnvEntryBytes * int(m_TexEnvs.size());
}

// A new property gets its vector pointers before it is copied into the map. The returned reference
// stays good until AddTextureProperty replaces that name.
PropertySheet::TextureProperty& PropertySheet::GetOrCreateTextureProperty(const FastPropertyName& name)
{
    TexEnvs::iterator it = m_TexEnvs.find(name.index);
    if (it != m_TexEnvs.end())
        return it->second;
    TextureProperty property;
    property.texEnv = new TexEnv(kTexDimAny, -1);
    property.texEnv->SetOwnerSheet(this);
    SetupTextureProperties(name, property);
    return m_TexEnvs.emplace(name.index, property).first->second;
}

// Replacing a name deletes the old environment, so pointers from GetTexEnv for it end here, and
// the new one must be a different, non-null object. The "_ST" and "_TexelSize" vectors outlive the
// erased entry and keep their values.
void PropertySheet::AddTextureProperty(const FastPropertyName& name, TexEnv* texEnv)
{
    TexEnvs::iterator it = m_TexEnvs.find(name.index);
    if (it != m_TexEnvs.end())
    {
        delete it->second.texEnv;
        m_TexEnvs.erase(it);
    }
    TextureProperty property;
    property.texEnv = texEnv;
    texEnv->SetOwnerSheet(this);
    InitTextureProperty(name, property, nullptr);
    m_TexEnvs.emplace(name.index, property);
}

// Finds or creates the vector for the joined name: "_MainTex" with "_ST" gives "_MainTex_ST". For
// a built-in name it returns the device's own vector, which is shared between sheets, and the
// initial value is not applied.
Vector4f* PropertySheet::SetupVector(const FastPropertyName& name, const char* suffix, const Vector4f& initial)
{
    const std::string text = std::string(name.GetName()) + suffix;
    int builtinIndex = 0;
    if (IsVectorBuiltinParam(text.c_str(), &builtinIndex))
        return &GetGfxDevice().GetBuiltinParamValues().GetWritableVectorParam(builtinIndex);
    FastPropertyName vectorName;
    vectorName.Init(text.c_str());
    // An existing value is kept.
    const std::pair<Vectors::iterator, bool> entry = m_Vectors.emplace(vectorName.index, initial);
    if (entry.second)
        m_LayoutStamp = NewLayoutStamp();
    return &entry.first->second;
}

void PropertySheet::SetupTextureProperties(const FastPropertyName& name, TextureProperty& property)
{
    // Scale 1 and offset 0 leave texture coordinates unchanged. Pointers already set are kept, so
    // repeated calls are cheap.
    if (!property.scaleOffsetValue)
        property.scaleOffsetValue = SetupVector(name, "_ST", Vector4f{1.0F, 1.0F, 0.0F, 0.0F});
    if (!property.texelSizeValue)
        property.texelSizeValue = SetupVector(name, "_TexelSize", Vector4f{1.0F, 1.0F, 1.0F, 1.0F});
}

// The pointers must be filled first, since the source's values are written through them. Without a
// source the existing or initial values stand.
void PropertySheet::InitTextureProperty(const FastPropertyName& name, TextureProperty& property,
                                        const TextureProperty* source)
{
    SetupTextureProperties(name, property);
    if (!source)
        return;
    if (source->scaleOffsetValue)
        *property.scaleOffsetValue = *source->scaleOffsetValue;
    if (source->texelSizeValue)
        *property.texelSizeValue = *source->texelSizeValue;
}

// Puts the effective scale in x and y and the offset in z and w. A scale of 2 with a UV scale of
// 0.5 gives 1; the offset is not multiplied.
void PropertySheet::RefreshScaleOffset(const TextureProperty& property)
{
    if (!property.scaleOffsetValue)
        return;
    const TexEnv& env = *property.texEnv;
    property.scaleOffsetValue->Set(env.GetScaleX() * env.GetUVScaleX(), env.GetScaleY() * env.GetUVScaleY(),
                                   env.GetOffsetX(), env.GetOffsetY());
}

void PropertySheet::SetTexelSize(TextureProperty& property, float x, float y, float z, float w)
{
    if (property.texelSizeValue)
        property.texelSizeValue->Set(x, y, z, w);
}

// Binds a texture known only by its id, so the caller supplies the sizes. Id 0 unbinds and sets
// the texel size to ones.
void PropertySheet::SetRectTextureID(const FastPropertyName& name, TextureID id, int width, int height,
                                     float texelSizeX, float texelSizeY, float uvScaleX, float uvScaleY)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    TexEnv& env = *property.texEnv;
    if (id.m_ID != 0)
    {
        env.SetTextureInfo(id, kTexDim2D, nullptr, property.scaleOffsetValue);
        env.TextureUVScaleChanged(uvScaleX, uvScaleY);
        SetTexelSize(property, texelSizeX, texelSizeY, float(width), float(height));
    }
    else
    {
        env.SetTextureInfo(TextureID(), kTexDimNone, nullptr, property.scaleOffsetValue);
        SetTexelSize(property, 1.0F, 1.0F, 1.0F, 1.0F);
    }
    // Comes last because it reads the UV scale set above.
    RefreshScaleOffset(property);
}

void PropertySheet::SetTextureOffset(const FastPropertyName& name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureOffset(x, y);
    if (property.scaleOffsetValue)
    {
        property.scaleOffsetValue->z = x;
        property.scaleOffsetValue->w = y;
    }
}

// The environment keeps the plain scale while the vector holds its product with the UV scale, so a
// later UV scale change can start from the plain value.
void PropertySheet::SetTextureScale(const FastPropertyName& name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScale(x, y);
    if (property.scaleOffsetValue)
    {
        property.scaleOffsetValue->x = x * property.texEnv->GetUVScaleX();
        property.scaleOffsetValue->y = y * property.texEnv->GetUVScaleY();
    }
}

// Indices 0 and 1 are the scale, 2 and 3 the offset. With a vertical UV scale of 0.5, index 1 and
// value 3 store 1.5 in y, while index 2 stores its value unchanged. Other indices still reach the
// environment but leave the vector alone.
void PropertySheet::SetTextureScaleAndOffsetIndexed(const FastPropertyName& name, int index, float value)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScaleAndOffsetIndexed(index, value);
    if (!property.scaleOffsetValue || index < 0 || index > 3)
        return;
    float stored = value;
    if (index == 0)
        stored = value * property.texEnv->GetUVScaleX();
    else if (index == 1)
        stored = value * property.texEnv->GetUVScaleY();
    (&property.scaleOffsetValue->x)[index] = stored;
}

// The sheet keeps ownership; null means the name has no texture property.
TexEnv* PropertySheet::GetTexEnv(const FastPropertyName& name) const
{
    TexEnvs::const_iterator it = m_TexEnvs.find(name.index);
    return it != m_TexEnvs.end() ? it->second.texEnv : nullptr;
}

PropertySheet::TextureProperty* PropertySheet::GetTextureProperty(const FastPropertyName& name)
{
    TexEnvs::iterator it = m_TexEnvs.find(name.index);
    return it != m_TexEnvs.end() ? &it->second : nullptr;
}
} // namespace Lumaform
