/*
 * Opens a social-network page through a native call. The scene component holds the page id and
 * name, and the first one to wake becomes the shared instance. A request goes from it to the
 * static utility, which logs it, turns both strings into UTF-8 and calls the native entry.
 */
#include "Scripts/Tandrel/Services/vxFacebookManager.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NativeFunction.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/VX/Templates/SingletonWarning.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace vx
{
Ref<vxFacebookManager> vxFacebookManager::instance;

// Null until the first component's Awake has run: nothing is built on demand here.
Ref<vxFacebookManager> vxFacebookManager::get_Instance()
{
    return instance;
}

void vxFacebookManager::Awake()
{
    // A second component leaves the first instance in place and is handed to
    // RejectSecondSingleton.
    if (Object::op_Inequality(instance, nullptr))
        RejectSecondSingleton(this);
    else
        instance = this;
}

void vxFacebookManager::OpenFacebookPage()
{
    vxFacebookUtility::OpenFacebook(facebookPageID, facebookPageName);
}

void vxFacebookUtility::OpenFacebook(Ref<String> facebookPageID, Ref<String> facebookPageName)
{
    QuarnEngine::Debug::Log("OpenFacebook : [id: "_s + facebookPageID + ", name: "_s + facebookPageName + "]"_s);
    // The UTF-8 copies live until the call returns.
    const std::string id = facebookPageID == nullptr ? std::string() : facebookPageID->ToUTF8();
    // A null id or name reaches the native side as an empty C string, not as a null pointer.
    const std::string name = facebookPageName == nullptr ? std::string() : facebookPageName->ToUTF8();
    // The entry is looked up by name at the moment of the call, not when the class is bound.
    Oxbind::NativeFunction<void (*)(const char*, const char*)>("OpenFacebook")(id.c_str(), name.c_str());
}
} // namespace vx

using vx::vxFacebookManager;
using vx::vxFacebookUtility;

OXBIND_DEFINE_CLASS(vx, vxFacebookManager)
void vxFacebookManager::Bind(ClassBuilder<vxFacebookManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Facebook/vxFacebookManager"_s);
    c.Field("facebookPageID", &vxFacebookManager::facebookPageID);
    c.Field("facebookPageName", &vxFacebookManager::facebookPageName);
    c.StaticField("instance", &vxFacebookManager::instance, Access::Private);
    c.Property("Instance", &vxFacebookManager::get_Instance);
    c.Method("Awake", &vxFacebookManager::Awake, Access::Private);
    c.Method("OpenFacebookPage", &vxFacebookManager::OpenFacebookPage);
}

OXBIND_DEFINE_CLASS(vx, vxFacebookUtility)
void vxFacebookUtility::Bind(ClassBuilder<vxFacebookUtility>& c)
{
    c.Method("OpenFacebook", &vxFacebookUtility::OpenFacebook);
}
