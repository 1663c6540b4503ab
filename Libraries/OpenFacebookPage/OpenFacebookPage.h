// The publisher's social page: in the social network's app when it answers "fb://", else on the
// network's web site, through the application's URL opening.
#pragma once

#include <string>

extern "C" {
// Opens "fb://profile/<id>" when "fb://" can be opened, else the web page of `name`.
void OpenFacebook(const char* id, const char* name);
}

namespace OpenFacebookPage
{
// The web fallback's address before the page name: "https://www.facebook.com/" unless set.
void SetWebPageBase(const std::string& base);
// Puts OpenFacebook in the run time's table, where the script side binds it.
void RegisterNativeFunctions();
} // namespace OpenFacebookPage
