#pragma once
// The current values of the properties passes read: floats, vectors (colours included), float
// arrays and matrices in one shared buffer, textures with their environments, compute buffers.
// Keys are interned names. Texture properties point at their "_ST" and "_TexelSize" vectors, so the
// vector map must keep element addresses (a node map does).

#include <cstdint>
#include <map>
#include <set>

#include "External/lumaform/Library/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture;
namespace Quarn
{
class Material;
}

namespace Lumaform
{
class TexEnv;

class PropertySheet : public ThreadSharedObject
{
public:
    struct ValueProperty
    {
        int offset;
        int count;
    };

    struct TextureProperty
    {
        TexEnv* texEnv = nullptr;
        Vector4f* scaleOffsetValue = nullptr;
        Vector4f* texelSizeValue = nullptr;
    };

    typedef std::map<int, float> Floats;
    typedef std::map<int, Vector4f> Vectors;
    typedef std::map<int, ValueProperty> Values;
    typedef std::map<int, TextureProperty> TexEnvs;
    typedef std::set<int> ColorTags;
    typedef std::map<int, uint32_t> ComputeBuffers;

    PropertySheet();
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    ~PropertySheet() override;

    void SetFloat(const FastPropertyName& name, float value);
    const float& GetFloat(const FastPropertyName& name) const;
    void SetVector(const FastPropertyName& name, const float* v);
    void SetVector(const FastPropertyName& name, float x, float y, float z, float w);
    void SetVectorIndexed(const FastPropertyName& name, int index, float value);
    const Vector4f& GetVector(const FastPropertyName& name) const;
    void SetValueProp(const FastPropertyName& name, int count, const float* values);
    // Null with *outCount untouched when absent.
    const float* GetValueProp(const FastPropertyName& name, int* outCount) const;
    const uint32_t& GetComputeBuffer(const FastPropertyName& name) const;
    // Null when absent: the look-ups that fall back to other sheets ask these once.
    const float* FindFloat(const FastPropertyName& name) const;
    const Vector4f* FindVector(const FastPropertyName& name) const;
    const ValueProperty* FindValueProp(const FastPropertyName& name) const;
    const uint32_t* FindComputeBuffer(const FastPropertyName& name) const;
    void SetColorTag(const FastPropertyName& name) { m_ColorTags.insert(name.index); }
    bool GetColorTag(const FastPropertyName& name) const { return m_ColorTags.count(name.index) != 0; }
    bool HasProperty(const FastPropertyName& name) const;
    int GetMemoryUsage() const;

    TextureProperty& GetOrCreateTextureProperty(const FastPropertyName& name);
    void SetupTextureProperties(const FastPropertyName& name, TextureProperty& property);
    void InitTextureProperty(const FastPropertyName& name, TextureProperty& property, const TextureProperty* source);
    // Takes ownership of a ready environment (the shader's default sheet is built this way).
    void AddTextureProperty(const FastPropertyName& name, TexEnv* texEnv);
    TexEnv* SetTexture(const FastPropertyName& name, Texture* texture);
    void SetTextureWithPlacement(const FastPropertyName& name, Texture* texture, const Vector2f& scale,
                                 const Vector2f& offset);
    void SetRectTextureID(const FastPropertyName& name, TextureID id, int width, int height, float texelSizeX,
                          float texelSizeY, float uvScaleX, float uvScaleY);
    void SetTextureOffset(const FastPropertyName& name, float x, float y);
    void SetTextureScale(const FastPropertyName& name, float x, float y);
    void SetTextureScaleAndOffsetIndexed(const FastPropertyName& name, int index, float value);
    TexEnv* GetTexEnv(const FastPropertyName& name) const;
    TextureProperty* GetTextureProperty(const FastPropertyName& name);

    void SetOwnerMaterial(Quarn::Material* owner) { m_Owner = owner; }
    Quarn::Material* GetOwnerMaterial() const { return m_Owner; }

    const Floats& GetFloatsMap() const { return m_Floats; }
    const Vectors& GetVectorMap() const { return m_Vectors; }
    const Values& GetValuesMap() const { return m_Values; }
    const dynamic_array<float>& GetValueBuffer() const { return m_ValueBuffer; }
    const TexEnvs& GetTexEnvsMap() const { return m_TexEnvs; }
    const ComputeBuffers& GetComputeBuffersMap() const { return m_ComputeBuffers; }

    // Changes whenever a value property is added or its floats move, and differs between sheets:
    // value addresses found in a sheet stay valid while its stamp does.
    uint64_t GetLayoutStamp() const { return m_LayoutStamp; }

    static const float defaultFloat;
    static const Vector4f defaultColor;
    static const uint32_t defaultBuffer;

private:
    Vector4f* SetupVector(const FastPropertyName& name, const char* suffix, const Vector4f& initial);
    void RefreshScaleOffset(const TextureProperty& property);
    static void SetTexelSize(TextureProperty& property, float x, float y, float z, float w);
    // Binds a texture object's facts (or none) and checks the declared dimension.
    TextureProperty& BindTexture(const FastPropertyName& name, Texture* texture);

    Floats m_Floats;
    Vectors m_Vectors;
    Values m_Values;
    dynamic_array<float> m_ValueBuffer;
    TexEnvs m_TexEnvs;
    ColorTags m_ColorTags;
    ComputeBuffers m_ComputeBuffers;
    Quarn::Material* m_Owner = nullptr;
    uint64_t m_LayoutStamp;
};

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" outside them.
const char* GetTextureDimensionName(TextureDimension dim);
} // namespace Lumaform
