#pragma once
// Conversions between the engine's UTF-8 strings and the platform's strings.

#include <string>

#include "Platform/UIKit/NSString.h"

// The string's UTF-8 text; empty for a null string or one without a UTF-8 form (an unpaired
// surrogate).
std::string MakeString(const NSString* string);
// A platform string of the UTF-8 text; the empty string for a null text or text that is not
// valid UTF-8.
NSString MakeNSString(const char* text);
NSString MakeNSString(const std::string& text);
