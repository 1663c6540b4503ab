#pragma once

// The class between Object and every serialized scene or asset class. It adds nothing in the player.

#include "Runtime/BaseClasses/ObjectDefines.h"

class EditorExtension : public Object
{
    REGISTER_DERIVED_CLASS(EditorExtension, Object)

    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~EditorExtension() override {}
};

void RegisterClass_EditorExtension();
