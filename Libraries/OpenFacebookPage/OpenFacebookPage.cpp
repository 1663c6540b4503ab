/*
 * Opens a social page in the network's app or on its web site, with a replaceable base for the web
 * address.
 */
#include "Libraries/OpenFacebookPage/OpenFacebookPage.h"

#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/UIKit/Application.h"

namespace
{
std::string& WebPageBase()
{
    static std::string s_Base = "https://www.facebook.com/";
    return s_Base;
}
} // namespace

// The app is given `id` and the web site `name`; a null one counts as empty, leaving just the
// prefix.
void OpenFacebook(const char* id, const char* name)
{
    UIApplication& application = UIApplication::SharedApplication();
    if (application.CanOpenURL("fb://"))
        application.OpenURL(std::string("fb://profile/") + (id != nullptr ? id : ""));
    else
        application.OpenURL(WebPageBase() + (name != nullptr ? name : ""));
}

void OpenFacebookPage::SetWebPageBase(const std::string& base)
{
    WebPageBase() = base;
}

void OpenFacebookPage::RegisterNativeFunctions()
{
    oxbind_add_internal_call("OpenFacebook", reinterpret_cast<const void*>(&OpenFacebook));
}
