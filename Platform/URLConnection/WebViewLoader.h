#pragma once
// Pages for UIWebView fetched with URL connections: one transfer at a time, the text bounded.

#include <cstddef>
#include <memory>

class UIWebViewLoader;

// A page longer than `maxBytes` fails to load.
std::shared_ptr<UIWebViewLoader> MakeURLConnectionWebViewLoader(size_t maxBytes = size_t(8) << 20);
