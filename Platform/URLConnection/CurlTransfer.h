#pragma once

#include <curl/curl.h>

// What every transfer of this library shares: libcurl's one process-wide initialisation, and the
// options that keep a transfer to the named schemes, with redirects only to http(s).
namespace curltransfer
{
void InitializeOnce();
void SetCommonOptions(CURL* easy, const char* url, const char* protocols, char* errorBuffer);
} // namespace curltransfer
