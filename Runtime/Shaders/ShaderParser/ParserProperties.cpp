/*
 * Builds the list of declared shader properties, with one Add method for each kind of value. They
 * all go through the local Add helper, which appends an entry and fills its four default numbers,
 * whose meaning depends on the type.
 */
#include "Runtime/Shaders/ShaderParser/ParserProperties.h"

#include "Runtime/Utilities/Word.h"

namespace Lumaform
{
ParserProperty::ParserProperty(const std::string& name, const std::string& description, Type type,
                               const std::vector<std::string>& attributes)
    : m_Name(name), m_Description(description), m_Type(type)
{
    // The attributes "hideininspector", "PerRendererData" and "Foo" give m_Flags 1 | 2 = 3 and
    // leave only "Foo" in m_Attributes.
    for (const std::string& attribute : attributes)
    {
        if (StrICmp(attribute, "HideInInspector") == 0)
            m_Flags |= kHideInInspector;
        else if (StrICmp(attribute, "PerRendererData") == 0)
            m_Flags |= kPerRendererData;
        else
            m_Attributes.push_back({attribute});
    }
}

namespace
{
// The returned reference points into the vector, so it holds only until the next property is
// appended.
ParserProperty& Add(std::vector<ParserProperty>& list, const std::string& name, const std::string& description,
                    ParserProperty::Type type, const ParserProperties::Attributes& attributes,
                    float x, float y, float z, float w)
{
    ParserProperty& p = list.emplace_back(name, description, type, attributes);
    p.m_DefValue[0] = x;
    p.m_DefValue[1] = y;
    p.m_DefValue[2] = z;
    p.m_DefValue[3] = w;
    return p;
}
}

void ParserProperties::AddColorProperty(const std::string& name, const std::string& description,
                                        const Attributes& attributes, float r, float g, float b, float a)
{
    Add(m_Properties, name, description, ParserProperty::kColor, attributes, r, g, b, a);
}

void ParserProperties::AddVectorProperty(const std::string& name, const std::string& description,
                                         const Attributes& attributes, float x, float y, float z, float w)
{
    Add(m_Properties, name, description, ParserProperty::kVector, attributes, x, y, z, w);
}

void ParserProperties::AddFloatProperty(const std::string& name, const std::string& description,
                                        const Attributes& attributes, float value)
{
    Add(m_Properties, name, description, ParserProperty::kFloat, attributes, value, 0, 0, 0);
}

void ParserProperties::AddRangeProperty(const std::string& name, const std::string& description,
                                        const Attributes& attributes, float value, float minimum, float maximum)
{
    // The limits travel in the default's spare slots: value 0.5 in the range 0 to 1 is stored as
    // {0.5, 0, 1, 0}. The value is not clamped to them.
    Add(m_Properties, name, description, ParserProperty::kRange, attributes, value, minimum, maximum, 0);
}

void ParserProperties::AddTextureProperty(const std::string& name, const std::string& description,
                                          const Attributes& attributes, const ParserTextureProperty& texture)
{
    // The four numbers stay zero for a texture; its default is assigned through the returned
    // reference before anything else is appended.
    Add(m_Properties, name, description, ParserProperty::kTexture, attributes, 0, 0, 0, 0).m_DefTexture = texture;
}
}
