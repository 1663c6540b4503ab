// vx.vxFacebookManager opens the publisher's page on the social network (one per scene);
// vx.vxFacebookUtility hands the page's id and name to the native entry OpenFacebook.
#pragma once

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace vx
{
using Oxbind::Ref;

class vxFacebookManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxFacebookManager, QuarnEngine::MonoBehaviour)
public:
    Ref<System::String> facebookPageID = System::String::New("100000000000001");
    Ref<System::String> facebookPageName = System::String::New("tandrelgame");

    static Ref<vxFacebookManager> get_Instance();
    void OpenFacebookPage();

private:
    static Ref<vxFacebookManager> instance;

    void Awake();
};

class vxFacebookUtility : public System::Object
{
    OXBIND_CLASS(vxFacebookUtility, System::Object)
public:
    static void OpenFacebook(Ref<System::String> facebookPageID, Ref<System::String> facebookPageName);
};
} // namespace vx
