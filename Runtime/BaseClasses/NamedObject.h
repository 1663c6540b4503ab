#pragma once

// The base of assets that carry a name (meshes, textures, materials, clips, fonts...). The name is
// stored as "m_Name".

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class NamedObject : public EditorExtension
{
    REGISTER_DERIVED_ABSTRACT_CLASS(NamedObject, EditorExtension)

    NamedObject(MemLabelId label, ObjectCreationMode mode);

    char const* GetName() const override { return m_Name.c_str(); }
    // Interned or copied under the object's own label; a name equal to the current one keeps its storage.
    void SetName(char const* name) override;

    // Stored form: "m_Name", a hidden string aligned to 4 bytes.
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    ~NamedObject() override;

    ConstantString m_Name;
};

void RegisterClass_NamedObject();
