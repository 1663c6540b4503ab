#pragma once

// The graphics module's global settings manager (context slot 6): the shaders every build must
// include. Its class registration owns the life of the render manager.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class Shader;

class GraphicsSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(GraphicsSettings, GlobalGameManager)

    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);

    // Make and destroy the render manager.
    static void InitializeClass();
    static void CleanupClass();

    // Keeps the list: nothing to reset.
    void Reset() override {}
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    std::vector<PPtr<Shader> > m_AlwaysIncludedShaders;

protected:
    ~GraphicsSettings() override;
};

void RegisterClass_GraphicsSettings();
GraphicsSettings* GetGraphicsSettingsPtr();
