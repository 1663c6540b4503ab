#include <curl/curl.h>

#include "Platform/URLConnection/CurlTransfer.h"
#include "Platform/URLConnection/URLConnection.h"

namespace
{
struct Sink
{
    std::string* body;
    size_t maxBytes;
    bool tooLarge = false;
};

size_t Write(char* bytes, size_t size, size_t count, void* user)
{
    Sink* sink = static_cast<Sink*>(user);
    const size_t total = size * count;
    if (total > sink->maxBytes - sink->body->size())
    {
        sink->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    sink->body->append(bytes, total);
    return total;
}
} // namespace

bool URLConnection::SendSynchronousRequest(const std::string& url, size_t maxBytes, std::string& body, std::string& error)
{
    curltransfer::InitializeOnce();
    body.clear();
    CURL* easy = curl_easy_init();
    if (!easy)
    {
        error = "no transfer handle";
        return false;
    }
    char message[CURL_ERROR_SIZE] = {};
    Sink sink{&body, maxBytes};
    curltransfer::SetCommonOptions(easy, url.c_str(), "http,https", message);
    // A silent server must not hold the calling thread (and the process's exit that joins it) for ever.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    if (sink.tooLarge)
        error = "the answer is larger than " + std::to_string(maxBytes) + " bytes";
    else if (code != CURLE_OK)
        error = message[0] ? message : curl_easy_strerror(code);
    else if (status >= 400)
        error = "status " + std::to_string(status);
    else
        return true;
    body.clear();
    return false;
}
