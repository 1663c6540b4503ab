#include "Platform/URLConnection/URL.h"

#include <curl/curl.h>

#include <cstdlib>

namespace
{
bool Part(CURLU* url, CURLUPart what, std::string& out)
{
    char* text = nullptr;
    if (curl_url_get(url, what, &text, 0) != CURLUE_OK || !text)
        return false;
    out = text;
    curl_free(text);
    return true;
}
} // namespace

URLParts ParseURL(const std::string& text)
{
    URLParts parts;
    CURLU* url = curl_url();
    if (!url)
        return parts;
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        parts.valid = Part(url, CURLUPART_SCHEME, parts.scheme);
        parts.hasUser = Part(url, CURLUPART_USER, parts.user);
        parts.hasPassword = Part(url, CURLUPART_PASSWORD, parts.password);
        Part(url, CURLUPART_HOST, parts.host);
        Part(url, CURLUPART_PORT, parts.port);
        Part(url, CURLUPART_PATH, parts.path);
        Part(url, CURLUPART_QUERY, parts.query);
        Part(url, CURLUPART_FRAGMENT, parts.fragment);
    }
    curl_url_cleanup(url);
    return parts;
}

int URLEffectivePort(const URLParts& parts)
{
    if (!parts.port.empty())
        return std::atoi(parts.port.c_str());
    if (parts.scheme == "http")
        return 80;
    if (parts.scheme == "https")
        return 443;
    return 0;
}
