/*
 * Serialises the list of always-included shaders and passes the class's static set-up and clean-up
 * on to RenderManager.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"

IMPLEMENT_CLASS_HAS_INIT(GraphicsSettings)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(GraphicsSettings)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(GraphicsSettings)

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

GraphicsSettings::~GraphicsSettings() {}

void GraphicsSettings::InitializeClass()
{
    RenderManager::InitializeClass();
}

void GraphicsSettings::CleanupClass()
{
    RenderManager::CleanupClass();
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // The base class's data goes first; reading and writing share this one function, so both
    // follow the same order.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // The cast is unchecked: the kGraphicsSettings slot must hold a GraphicsSettings.
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(kGraphicsSettings));
}
