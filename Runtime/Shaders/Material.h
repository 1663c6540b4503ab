#pragma once

// Materials: a shader with property values. Part of the shaders and materials subsystem; declared
// here with the operations the object model calls. Programs that use them link its implementation.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace Quarn
{
class Material : public NamedObject
{
    REGISTER_DERIVED_CLASS(Material, NamedObject)

    Material(MemLabelId label, ObjectCreationMode mode);

    // A material that belongs to the owner alone: the given one when it already is such an instance,
    // otherwise a new copy made for the owner. The flag is passed through.
    static Material* GetInstantiatedMaterial(Material* material, Object& owner, bool flag);

    bool HasProperty(const Lumaform::FastPropertyName& name) const;
    float GetFloat(const Lumaform::FastPropertyName& name) const;
    // Colours and vectors alike.
    ColorRGBAf GetColor(const Lumaform::FastPropertyName& name) const;
    // Drops every property value (engine clean-up, before the shaders go).
    void ClearProperties();

protected:
    ~Material() override;
};
}

void RegisterClass_Material();
