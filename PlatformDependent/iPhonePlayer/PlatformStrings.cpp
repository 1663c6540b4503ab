#include "PlatformDependent/iPhonePlayer/PlatformStrings.h"

#include <cstring>
#include <vector>

#include "Runtime/Utilities/UTF8.h"

namespace
{
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The engine's converters encode a lone surrogate at the end of the input on its own; the
// platform has no UTF-8 form for any unpaired one.
bool HasUnpairedSurrogate(const std::u16string& units)
{
    for (size_t i = 0; i < units.size(); ++i)
    {
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]))
            ++i;
        else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i]))
            return true;
    }
    return false;
}

NSString FromUTF8(const char* text, size_t length)
{
    NSString string;
    if (text == nullptr || length == 0)
        return string;
    std::vector<UTF16> units(length);
    const UTF8* source = reinterpret_cast<const UTF8*>(text);
    UTF16* target = units.data();
    // Strict: an encoded surrogate or a sequence cut short by the end is not UTF-8 either.
    if (ConvertUTF8toUTF16(source, source + length, target, units.data() + length, strictConversion) != conversionOK)
        return string;
    string.units.assign(units.data(), target);
    return string;
}
} // namespace

std::string MakeString(const NSString* string)
{
    if (string == nullptr || string->units.empty() || HasUnpairedSurrogate(string->units))
        return std::string();
    const size_t count = string->units.size();
    std::vector<UTF8> bytes(count * 4);
    const UTF16* source = reinterpret_cast<const UTF16*>(string->units.data());
    UTF8* target = bytes.data();
    if (ConvertUTF16toUTF8(source, source + count, target, bytes.data() + bytes.size(), strictConversion) != conversionOK)
        return std::string();
    return std::string(reinterpret_cast<const char*>(bytes.data()), size_t(target - bytes.data()));
}

NSString MakeNSString(const char* text)
{
    return FromUTF8(text, text != nullptr ? strlen(text) : 0);
}

NSString MakeNSString(const std::string& text)
{
    return FromUTF8(text.data(), text.size());
}
