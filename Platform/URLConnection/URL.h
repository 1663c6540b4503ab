#pragma once
// URLs as the platform's URL class sees them: parsed into parts, rebuilt from parts.

#include <string>

struct URLParts
{
    bool valid = false;
    std::string scheme, user, password, host, port, path, query, fragment;
    bool hasUser = false, hasPassword = false;
};

URLParts ParseURL(const std::string& url);
// The port a URL's scheme uses when the URL names none (80 for http, 443 for https, 0 otherwise).
int URLEffectivePort(const URLParts& parts);
