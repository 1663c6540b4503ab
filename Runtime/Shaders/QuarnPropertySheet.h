#pragma once
// The property values saved with a material: texture assignments with their placement, floats and
// colours exactly as authored (colours in gamma space). The run-time sheet is rebuilt from them
// and the shader's defaults.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <map>

class Texture;
namespace Lumaform
{
class PropertySheet;
}

class QuarnPropertySheet
{
public:
    QUARN_DECLARE_SERIALIZE(QuarnPropertySheet)

    struct QuarnTexEnv
    {
        QUARN_DECLARE_SERIALIZE(QuarnTexEnv)

        Vector2f m_Scale = Vector2f(1, 1);
        Vector2f m_Offset = Vector2f(0, 0);
        PPtr<Texture> m_Texture;
    };

    typedef std::map<Lumaform::FastPropertyName, QuarnTexEnv> TexEnvMap;
    typedef std::map<Lumaform::FastPropertyName, float> FloatMap;
    typedef std::map<Lumaform::FastPropertyName, ColorRGBAf> ColorMap;

    // Saves every property the shader declares and that is not saved yet, with its default.
    void AddNewLumaformProps(const Lumaform::PropertySheet& defaults);
    // Writes the saved value of every property the sheet has into it (colours converted to the
    // active colour space).
    void AssignDefinedPropertiesTo(Lumaform::PropertySheet& sheet) const;
    // Adds the other sheet's entries whose names are not saved here; saved values stay.
    void AddNewSerializedProps(const QuarnPropertySheet& other);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
