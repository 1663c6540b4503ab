#pragma once
// The platform's string: a sequence of UTF-16 code units. Where the platform gives a string by
// pointer, a null pointer is its null string.
//
// Implements: the units. Does not implement: the platform's string operations (the engine converts
// to and from its UTF-8 texts and works on those).

#include <string>

struct NSString
{
    std::u16string units;
};
