#pragma once
// The text behind the scripts' system copy buffer. It lives inside the process only and
// is not exchanged with the system's pasteboard. Main thread only.

#include <string>

std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
