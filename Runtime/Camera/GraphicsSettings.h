#pragma once

// The graphics module's global settings manager (context slot 6): the shaders every build must
// include. The render manager whose life its class registration owns comes with issue 38; until
// then the class has no initialise or clean-up step.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class Shader;

class GraphicsSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(GraphicsSettings, GlobalGameManager)

    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);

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
