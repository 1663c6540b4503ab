#pragma once

// A per-renderer set of shader property overrides (floats, vectors, colours, matrices) used when
// the renderer is drawn instead of the shared material's values. Part of the shaders and materials
// subsystem; declared here with the operations the object model calls. Programs that use them link
// its implementation.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

class MaterialPropertyBlock
{
public:
    struct Property
    {
        Lumaform::FastPropertyName name;
        int rows;
        int cols;
        int arraySize;
        int offset; // into the value buffer, in floats
    };

    // Both arrays start empty under the label.
    explicit MaterialPropertyBlock(MemLabelId label);
    ~MaterialPropertyBlock();

    const float* FindFloat(const Lumaform::FastPropertyName& name) const;
    const Vector4f* FindVector(const Lumaform::FastPropertyName& name) const;
    bool GetColor(const Lumaform::FastPropertyName& name, ColorRGBAf& color) const;

    // Sets or adds the property.
    void ReplacePropertyFloat(const Lumaform::FastPropertyName& name, float value);
    void ReplacePartialFloatProperty(const Lumaform::FastPropertyName& name, float value, int componentCount, int componentIndex);
    void ReplacePartialFloatColorProperty(const Lumaform::FastPropertyName& name, float value, int componentCount, int componentIndex);

    void Clear();
    // A hash of the names and values, used to tell blocks apart when batching.
    uint32_t ComputeHash() const;

    const dynamic_array<Property>& GetProperties() const { return m_Properties; }
    const dynamic_array<float>& GetBuffer() const { return m_Buffer; }

private:
    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Buffer;
};
