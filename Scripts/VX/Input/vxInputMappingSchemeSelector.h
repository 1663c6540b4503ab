// The scheme selectors: when they awake they switch on the scheme named like their game object,
// always or only on listed platforms.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace vx
{
using Oxbind::Ref;

class vxInputMappingSchemeSelector_Base : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxInputMappingSchemeSelector_Base, QuarnEngine::MonoBehaviour)
public:
    virtual bool ShouldSelect() = 0;

private:
    void Awake();
};

class vxInputMappingSchemeSelector_Always : public vxInputMappingSchemeSelector_Base
{
    OXBIND_CLASS(vxInputMappingSchemeSelector_Always, vxInputMappingSchemeSelector_Base)
public:
    bool ShouldSelect() override { return true; }
};

class vxInputMappingSchemeSelector_ByRuntimePlatform : public vxInputMappingSchemeSelector_Base
{
    OXBIND_CLASS(vxInputMappingSchemeSelector_ByRuntimePlatform, vxInputMappingSchemeSelector_Base)
public:
    Ref<System::Collections::Generic::List<QuarnEngine::RuntimePlatform>> runtimePlatforms =
        Oxbind::New<System::Collections::Generic::List<QuarnEngine::RuntimePlatform>>();

    bool ShouldSelect() override;
};
} // namespace vx
