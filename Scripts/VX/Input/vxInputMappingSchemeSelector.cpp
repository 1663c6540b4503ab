/*
 * Decides once, when a component awakes, whether an input scheme is switched on. The base class
 * owns the step: its Awake asks the virtual ShouldSelect and, on true, passes its own object's
 * name to the input manager. Derived classes supply just the answer, so a new condition needs only
 * another ShouldSelect.
 */
#include "Scripts/VX/Input/vxInputMappingSchemeSelector.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/VX/Input/vxInputManager.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using namespace Oxbind::Literals;

namespace vx
{
void vxInputMappingSchemeSelector_Base::Awake()
{
    // The answer is not asked for again, so a platform added to the list after Awake changes
    // nothing.
    if (ShouldSelect())
        vxInputManager::ActivateScheme(get_name(), true);
}

bool vxInputMappingSchemeSelector_ByRuntimePlatform::ShouldSelect()
{
    // The list starts empty, and an empty list matches no platform, so an unconfigured selector
    // activates nothing.
    return runtimePlatforms->Contains(QuarnEngine::Application::get_platform());
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxInputMappingSchemeSelector_Base)
void vx::vxInputMappingSchemeSelector_Base::Bind(ClassBuilder<vxInputMappingSchemeSelector_Base>& c)
{
    c.Abstract();
    c.Abstract("ShouldSelect", &vxInputMappingSchemeSelector_Base::ShouldSelect);
    c.Method("Awake", &vxInputMappingSchemeSelector_Base::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxInputMappingSchemeSelector_Always)
void vx::vxInputMappingSchemeSelector_Always::Bind(ClassBuilder<vxInputMappingSchemeSelector_Always>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxInputMappingSchemeSelector_Always"_s);
    c.Override("ShouldSelect", &vxInputMappingSchemeSelector_Always::ShouldSelect);
}

OXBIND_DEFINE_CLASS(vx, vxInputMappingSchemeSelector_ByRuntimePlatform)
void vx::vxInputMappingSchemeSelector_ByRuntimePlatform::Bind(ClassBuilder<vxInputMappingSchemeSelector_ByRuntimePlatform>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxInputMappingSchemeSelector_ByRuntimePlatform"_s);
    c.Field("runtimePlatforms", &vxInputMappingSchemeSelector_ByRuntimePlatform::runtimePlatforms);
    c.Override("ShouldSelect", &vxInputMappingSchemeSelector_ByRuntimePlatform::ShouldSelect);
}
