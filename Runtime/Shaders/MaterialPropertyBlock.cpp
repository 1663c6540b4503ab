/*
 * Shader property values live in two parallel stores: m_Properties holds a record of name, shape
 * and offset, and m_Buffer holds the floats that those offsets point into. The Add methods append
 * without looking for an earlier record of the same name, while the Replace methods go through
 * FindForReplace and append only when the name is new. Find and GetColor scan from the front, so
 * of several records with the same name and shape the oldest is the one read. Colours are
 * converted on the way in and back again in GetColor, which relies on the active colour space
 * being the same at both times.
 */
#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include <cstring>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash.h"

namespace
{
bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Copies the bit pattern, so id 5 becomes the float whose bits are 0x00000005, not 5.0. A reader
// has to copy the bits back out; a numeric cast would give a wrong id.
float TextureIDBits(TextureID id)
{
    float bits;
    std::memcpy(&bits, &id.m_ID, sizeof(bits));
    return bits;
}

void LogShapeMismatch()
{
    ErrorString("The material property is different from already stored property.");
}
}

MaterialPropertyBlock::MaterialPropertyBlock(MemLabelId label) : m_Properties(label), m_Buffer(label) {}

// Until one of the arrays grows, the Replace methods write straight into the caller's memory, so
// both arrays must stay alive and writable for that long.
MaterialPropertyBlock::MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount)
{
    m_Properties.assign_external(properties, properties + propertyCount);
    m_Buffer.assign_external(values, values + valueCount);
}

MaterialPropertyBlock::~MaterialPropertyBlock() {}

void MaterialPropertyBlock::AddProperty(const Lumaform::FastPropertyName& name, const float* values, uint8_t rows, uint8_t cols, int arraySize)
{
    // Taken before the buffer grows, this is where the new values start. With a float and a vector
    // already stored the size is 5, so a 4 x 4 matrix gets offset 5 and the buffer grows to 21.
    const size_t offset = m_Buffer.size();
    const size_t count = size_t(rows) * size_t(cols) * size_t(arraySize);
    // Values taken from this block (a found property) would move with the buffer's growth.
    dynamic_array<float> copy(kMemTempAlloc);
    if (values >= m_Buffer.begin() && values < m_Buffer.end())
    {
        copy.assign(values, values + count);
        values = copy.data();
    }
    Property& property = m_Properties.push_back();
    property.name = name;
    property.rows = rows;
    property.cols = cols;
    property.texDim = kTexDimNone;
    property.arraySize = arraySize;
    property.offset = int32_t(offset);
    // The new floats may stay uninitialized here because the copy below fills all `count` of them.
    m_Buffer.resize_uninitialized(offset + count);
    std::memcpy(m_Buffer.data() + offset, values, count * sizeof(float));
}

void MaterialPropertyBlock::AddPropertyFloat(const Lumaform::FastPropertyName& name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddPropertyVector(const Lumaform::FastPropertyName& name, const Vector4f& value)
{
    AddProperty(name, value.GetPtr(), 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyColor(const Lumaform::FastPropertyName& name, const ColorRGBAf& value)
{
    // The record does not remember that it was a colour, so the conversion has to be done before
    // the values go in.
    const ColorRGBAf stored = IsLinear() ? GammaToLinearSpace(value) : value;
    const float values[4] = {stored.r, stored.g, stored.b, stored.a};
    AddProperty(name, values, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyMatrix(const Lumaform::FastPropertyName& name, const Matrix4x4f& value)
{
    AddProperty(name, value.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock::AddPropertyTexture(const Lumaform::FastPropertyName& name, TextureDimension dim, TextureID id)
{
    const float bits = TextureIDBits(id);
    AddProperty(name, &bits, 1, 1, 1);
    // AddProperty marks each record as no texture, so the dimension is set afterwards on the
    // record just appended. A texture has the same 1 x 1 shape as a float, and only texDim tells
    // the two apart.
    m_Properties.back().texDim = uint8_t(dim);
}

// Stops at the first record with the name, whatever its shape, whereas Find goes on to a later one
// that fits. If a name is stored as 4 x 4 and then as 1 x 4, asking here for 4 columns gives
// kOtherShape, but Find with 1 x 4 returns the second record. `found` points into m_Properties and
// must not be used after an append.
MaterialPropertyBlock::ShapeMatch MaterialPropertyBlock::FindForReplace(const Lumaform::FastPropertyName& name, uint8_t cols, Property*& found)
{
    for (Property& property : m_Properties)
    {
        if (property.name != name)
            continue;
        found = &property;
        return property.rows == 1 && property.cols == cols && property.arraySize == 1 ? kSameShape : kOtherShape;
    }
    found = nullptr;
    return kNoRecord;
}

void MaterialPropertyBlock::ReplacePropertyFloat(const Lumaform::FastPropertyName& name, float value)
{
    // A float is component 0 of a one-column property, so the partial write covers the whole
    // value.
    ReplacePartialFloatProperty(name, value, 1, 0);
}

void MaterialPropertyBlock::ReplacePropertyVector(const Lumaform::FastPropertyName& name, const Vector4f& value)
{
    Property* property;
    switch (FindForReplace(name, 4, property))
    {
        case kSameShape: std::memcpy(&m_Buffer[size_t(property->offset)], value.GetPtr(), 4 * sizeof(float)); break;
        case kOtherShape: LogShapeMismatch(); break;
        case kNoRecord: AddPropertyVector(name, value); break;
    }
}

void MaterialPropertyBlock::ReplacePropertyTexture(const Lumaform::FastPropertyName& name, TextureDimension dim, TextureID id)
{
    Property* property;
    switch (FindForReplace(name, 1, property))
    {
        case kSameShape:
            m_Buffer[size_t(property->offset)] = TextureIDBits(id);
            property->texDim = uint8_t(dim);
            break;
        case kOtherShape: LogShapeMismatch(); break;
        case kNoRecord: AddPropertyTexture(name, dim, id); break;
    }
}

void MaterialPropertyBlock::ReplacePartialFloatProperty(const Lumaform::FastPropertyName& name, float value, uint8_t cols, uint8_t index)
{
    AssertMsg(index < cols, "Component %d of a %d-column property", int(index), int(cols));
    // Tested again after the assert, so that an index out of range writes nothing even if
    // execution carries on; the write would otherwise land in the next property's floats.
    if (index >= cols)
        return;
    Property* property;
    switch (FindForReplace(name, cols, property))
    {
        // With offset 5 and index 2 this changes float 7 and leaves the other components as they
        // were.
        case kSameShape: m_Buffer[size_t(property->offset) + index] = value; break;
        case kOtherShape: LogShapeMismatch(); break;
        case kNoRecord:
        {
            const size_t offset = m_Buffer.size();
            m_Properties.push_back(Property{name, 1, cols, uint8_t(kTexDimNone), 1, int32_t(offset)});
            // Zero-filled because only one component is known yet: 4 columns, index 2 and value
            // 0.5 give 0, 0, 0.5, 0.
            m_Buffer.resize_initialized(offset + cols, 0.0F);
            m_Buffer[offset + index] = value;
            break;
        }
    }
}

void MaterialPropertyBlock::ReplacePartialFloatColorProperty(const Lumaform::FastPropertyName& name, float value, uint8_t cols, uint8_t index)
{
    // Alpha stays as given, as AddPropertyColor and GetColor treat it.
    if (index < 3 && IsLinear())
        value = ConvertGammaToLinear(value);
    ReplacePartialFloatProperty(name, value, cols, index);
}

// The result points into m_Buffer, so it holds only until the next append, which may move the
// buffer, or until Clear.
const float* MaterialPropertyBlock::Find(const Lumaform::FastPropertyName& name, uint8_t rows, uint8_t cols, int) const
{
    for (const Property& property : m_Properties)
        if (property.name == name && property.rows == rows && property.cols == cols)
            return &m_Buffer[size_t(property.offset)];
    return nullptr;
}

bool MaterialPropertyBlock::GetColor(const Lumaform::FastPropertyName& name, ColorRGBAf& color) const
{
    // Any 1 x 4 record matches, so a value stored with AddPropertyVector is also converted to
    // gamma here in the linear colour space.
    const float* value = Find(name, 1, 4, 1);
    if (value == nullptr)
        return false;
    const ColorRGBAf stored(value[0], value[1], value[2], value[3]);
    color = IsLinear() ? LinearToGammaSpace(stored) : stored;
    return true;
}

void MaterialPropertyBlock::Clear()
{
    // The records hold offsets into the buffer, so the two arrays have to be emptied together.
    m_Properties.resize_uninitialized(0);
    m_Buffer.resize_uninitialized(0);
}

uint32_t MaterialPropertyBlock::ComputeHash() const
{
    // The length is given in bytes, so five floats hash as 20. Names, shapes and texDim do not
    // enter the hash, and floats count by their bits, so 0.0 and -0.0 give different input.
    return MurmurHash2A(m_Buffer.data(), int(m_Buffer.size() * sizeof(float)), 0x9747b28cu);
}
