#pragma once
// A small flat list of shader property overrides (floats, vectors, colours, matrices, textures)
// keyed by property name: a renderer's values that win over its shared material, a canvas batch's
// values, and what the device applies to the next draw's program. Two arrays, appended to and
// scanned linearly; several records may share a name and look-ups take the first. Colours are
// stored in the space of drawing (linear in the linear colour space). One thread at a time.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;

class MaterialPropertyBlock
{
public:
    struct Property
    {
        Lumaform::FastPropertyName name;
        uint8_t rows; // 1 for floats and vectors, 4 for matrices
        uint8_t cols; // 1 for floats and textures, 4 for vectors and matrices
        uint8_t texDim; // TextureDimension; 0 = not a texture
        int32_t arraySize;
        int32_t offset; // index of the first float in the value buffer
    };

    // Both arrays start empty under the label.
    explicit MaterialPropertyBlock(MemLabelId label = kMemDynamicArray);
    // Uses the caller's arrays in place without owning them; the first growth moves the contents
    // into storage of its own.
    MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount);
    ~MaterialPropertyBlock();

    void AddProperty(const Lumaform::FastPropertyName& name, const float* values, uint8_t rows, uint8_t cols, int arraySize);
    void AddPropertyFloat(const Lumaform::FastPropertyName& name, float value);
    void AddPropertyVector(const Lumaform::FastPropertyName& name, const Vector4f& value);
    void AddPropertyColor(const Lumaform::FastPropertyName& name, const ColorRGBAf& value);
    void AddPropertyMatrix(const Lumaform::FastPropertyName& name, const Matrix4x4f& value);
    // The slot holds the id's bits, not a converted number.
    void AddPropertyTexture(const Lumaform::FastPropertyName& name, TextureDimension dim, TextureID id);

    // Replace operations: the first record with the name decides. Of the expected shape it is
    // overwritten in place; of another shape an error is logged and nothing changes; with no such
    // record one is appended.
    void ReplacePropertyFloat(const Lumaform::FastPropertyName& name, float value);
    void ReplacePropertyVector(const Lumaform::FastPropertyName& name, const Vector4f& value);
    void ReplacePropertyTexture(const Lumaform::FastPropertyName& name, TextureDimension dim, TextureID id);
    // Writes component `index` of a 1 x `cols` property; an appended record is zero elsewhere.
    void ReplacePartialFloatProperty(const Lumaform::FastPropertyName& name, float value, uint8_t cols, uint8_t index);
    // The same for a colour component: r, g and b convert to the space of drawing, alpha does not.
    void ReplacePartialFloatColorProperty(const Lumaform::FastPropertyName& name, float value, uint8_t cols, uint8_t index);

    // The first record with the name, rows and columns (array size not compared), or null.
    const float* Find(const Lumaform::FastPropertyName& name, uint8_t rows, uint8_t cols, int arraySize) const;
    const float* FindFloat(const Lumaform::FastPropertyName& name) const { return Find(name, 1, 1, 1); }
    const Vector4f* FindVector(const Lumaform::FastPropertyName& name) const { return reinterpret_cast<const Vector4f*>(Find(name, 1, 4, 1)); }
    // A vector back in gamma space (r, g, b) in the linear colour space; false leaves `color` alone.
    bool GetColor(const Lumaform::FastPropertyName& name, ColorRGBAf& color) const;

    // Empties both arrays (keeping their storage), as the device does after applying the block.
    void Clear();
    // MurmurHash2A over the value buffer, seed 0x9747b28c; renderers keep it to tell blocks apart.
    uint32_t ComputeHash() const;

    const dynamic_array<Property>& GetProperties() const { return m_Properties; }
    const dynamic_array<float>& GetBuffer() const { return m_Buffer; }

private:
    enum ShapeMatch
    {
        kNoRecord,
        kSameShape,
        kOtherShape
    };
    // The first record with the name and whether it has 1 row, `cols` columns and array size 1.
    ShapeMatch FindForReplace(const Lumaform::FastPropertyName& name, uint8_t cols, Property*& found);

    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Buffer;
};
