// What the "Properties" section of a shader declares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Lumaform
{
struct ParserPropertyAttribute
{
    std::string m_Text;
};

// The default of a texture property, copied whole into ParserProperty::m_DefTexture by
// AddTextureProperty.
struct ParserTextureProperty
{
    std::string m_MatrixName;
    std::string m_DefaultName;
    TextureDimension m_Dimension = kTexDimAny;
    int32_t m_TexGenMode = 0;
};

struct ParserProperty
{
    enum Type : int32_t
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4,
    };
    // Single bits, so one property can carry both.
    enum Flags : uint32_t
    {
        kHideInInspector = 1,
        kPerRendererData = 2,
    };

    std::string m_Name;
    std::string m_Description;
    // Holds just the attributes that did not turn into a flag, in their declared order.
    std::vector<ParserPropertyAttribute> m_Attributes;
    Type m_Type;
    uint32_t m_Flags = 0;
    // Read according to m_Type: four components for a color or vector, the first slot alone for a
    // float, and value, minimum, maximum for a range.
    float m_DefValue[4] = {0, 0, 0, 0};
    // Filled for kTexture; the other types leave it at its defaults.
    ParserTextureProperty m_DefTexture;

    // HideInInspector and PerRendererData (any case) become flags; other attributes are kept as written.
    ParserProperty(const std::string& name, const std::string& description, Type type,
                   const std::vector<std::string>& attributes);
};

struct ParserProperties
{
    using Attributes = std::vector<std::string>;

    // Keeps the order of the Add calls; a repeated name is appended again, not merged.
    std::vector<ParserProperty> m_Properties;

    void AddColorProperty(const std::string& name, const std::string& description, const Attributes& attributes,
                          float r, float g, float b, float a);
    void AddVectorProperty(const std::string& name, const std::string& description, const Attributes& attributes,
                           float x, float y, float z, float w);
    void AddFloatProperty(const std::string& name, const std::string& description, const Attributes& attributes,
                          float value);
    // Takes the value before its limits, and they are stored in that order.
    void AddRangeProperty(const std::string& name, const std::string& description, const Attributes& attributes,
                          float value, float minimum, float maximum);
    void AddTextureProperty(const std::string& name, const std::string& description, const Attributes& attributes,
                            const ParserTextureProperty& texture);
};
}
