/*
 * Converts text to and from bytes for three encodings through one class that branches on the
 * stored _kind. Callers get an instance from the static getters or by name, and these hand out
 * shared objects kept alive by strong handles. GetBytes and GetString pass UTF-8 to UTF8Encoding
 * and handle ASCII and Latin-1 here, where one byte stands for one UTF-16 unit. Conversion changes
 * no state in the instance, so sharing it between callers is no obstacle.
 */
#include "Platform/Oxbind/Encoding.h"

#include <cstring>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/Handle.h"

using namespace Oxbind;
using System::Text::Encoding;

OXBIND_DEFINE_CLASS(System::Text, Encoding)

void Encoding::Bind(ClassBuilder<Encoding>& c)
{
    c.Sealed();
    c.Field("_kind", &Encoding::_kind, Access::Private);
    c.Property("ASCII", &Encoding::get_ASCII);
    c.Property("UTF8", &Encoding::get_UTF8);
    c.Method("GetEncoding", &Encoding::GetEncoding);
    c.Method("GetBytes", &Encoding::GetBytes);
    c.Method("GetString", &Encoding::GetString);
    c.Property("WebName", &Encoding::get_WebName);
    c.Property("HeaderName", &Encoding::get_HeaderName);
}

namespace
{
// The handles are made together on the first call. The array is indexed by the numeric value of
// kind, so its order must stay that of Encoding::Kind: ASCII 0, UTF8 1, Latin1 2.
Ref<Encoding> Shared(Encoding::Kind kind)
{
    // Never freed: the run time outlives every script that holds one.
    static uint32_t s_Handles[3] = {Internal::NewStrongHandle(New<Encoding>(Encoding::Kind::ASCII).GetObject()),
                                    Internal::NewStrongHandle(New<Encoding>(Encoding::Kind::UTF8).GetObject()),
                                    Internal::NewStrongHandle(New<Encoding>(Encoding::Kind::Latin1).GetObject())};
    return Ref<Encoding>::FromObject(Internal::HandleTarget(s_Handles[static_cast<int>(kind)]));
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

Ref<Encoding> Encoding::get_ASCII()
{
    return Shared(Kind::ASCII);
}

Ref<Encoding> Encoding::get_UTF8()
{
    return Shared(Kind::UTF8);
}

Ref<Encoding> Encoding::GetEncoding(Ref<String> name)
{
    if (name == nullptr)
        ThrowNew<ArgumentNullException>("name");
    // Only this lowered copy is compared; the error text below quotes the name as the caller wrote
    // it.
    const std::string lower = name->ToLower()->ToUTF8();
    if (lower == "utf-8" || lower == "utf8")
        return Shared(Kind::UTF8);
    if (lower == "us-ascii" || lower == "ascii")
        return Shared(Kind::ASCII);
    if (lower == "iso-8859-1" || lower == "latin1")
        return Shared(Kind::Latin1);
    ThrowNew<ArgumentException>(("'" + name->ToUTF8() + "' is not a supported encoding name.").c_str(), "name");
}

Ref<Oxbind::Array<uint8_t>> Encoding::GetBytes(Ref<String> s)
{
    if (_kind == static_cast<int32_t>(Kind::UTF8))
        return UTF8Encoding::GetBytes(s);
    if (s == nullptr)
        ThrowNew<ArgumentNullException>("s");
    // Highest code unit that fits: U+00E9 becomes "?" in ASCII but byte 0xE9 in Latin-1.
    const char16_t limit = _kind == static_cast<int32_t>(Kind::ASCII) ? 0x7F : 0xFF;
    std::string bytes;
    const std::u16string_view units = s->View();
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t c = units[i];
        // A pair stands for one character, and so for one replacement.
        if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]))
            ++i;
        // For a pair, c is still the high surrogate, which exceeds either limit. "A" followed by
        // D83D DE00 therefore gives two bytes, "A?".
        bytes.push_back(c <= limit ? static_cast<char>(c) : '?');
    }
    Ref<Oxbind::Array<uint8_t>> array = Oxbind::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // An empty string yields a zero-length array with nothing to copy.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

Ref<String> Encoding::GetString(Ref<Oxbind::Array<uint8_t>> bytes)
{
    if (_kind == static_cast<int32_t>(Kind::UTF8))
        return UTF8Encoding::GetString(bytes);
    if (bytes == nullptr)
        ThrowNew<ArgumentNullException>("bytes");
    // One unit per byte, so the final length is known before the loop.
    std::u16string units(static_cast<size_t>(bytes->get_Length()), u'\0');
    const bool ascii = _kind == static_cast<int32_t>(Kind::ASCII);
    for (size_t i = 0; i < units.size(); ++i)
    {
        const uint8_t b = bytes->Data()[i];
        // Latin-1 byte values equal their code points: 0xE9 reads as U+00E9, while ASCII reads it
        // as "?".
        units[i] = ascii && b > 0x7F ? u'?' : static_cast<char16_t>(b);
    }
    return String::NewUtf16(units);
}

Ref<String> Encoding::get_WebName()
{
    switch (static_cast<Kind>(_kind))
    {
    case Kind::ASCII:
        return String::New("us-ascii");
    case Kind::Latin1:
        return String::New("iso-8859-1");
    case Kind::UTF8:
        break;
    }
    return String::New("utf-8");
}
