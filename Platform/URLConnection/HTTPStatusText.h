#pragma once
// The platform's localized text for an HTTP status code ("not found" for 404).
const char* LocalizedStringForHTTPStatusCode(int status);
