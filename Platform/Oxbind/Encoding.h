// System.Text.Encoding: the three encodings scripts use, by property or by name. ASCII writes "?"
// for a character above 127 and reads a byte above 127 as "?"; ISO-8859-1 writes "?" above 255;
// UTF-8 is UTF8Encoding's (lone surrogates as three bytes, invalid input read as U+FFFD).
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/String.h"

namespace System::Text
{
class Encoding final : public Object
{
    OXBIND_CLASS(Encoding, Object)
public:
    enum class Kind : int32_t
    {
        ASCII,
        UTF8,
        Latin1,
    };

    // One object each for the run.
    static Oxbind::Ref<Encoding> get_ASCII();
    static Oxbind::Ref<Encoding> get_UTF8();
    // "utf-8"/"utf8", "us-ascii"/"ascii", "iso-8859-1"/"latin1" (letter case ignored);
    // System.ArgumentException for any other name, ArgumentNullException for null.
    static Oxbind::Ref<Encoding> GetEncoding(Oxbind::Ref<String> name);

    // ArgumentNullException for null.
    Oxbind::Ref<Oxbind::Array<uint8_t>> GetBytes(Oxbind::Ref<String> s);
    Oxbind::Ref<String> GetString(Oxbind::Ref<Oxbind::Array<uint8_t>> bytes);
    // "us-ascii", "utf-8", "iso-8859-1".
    Oxbind::Ref<String> get_WebName();
    Oxbind::Ref<String> get_HeaderName() { return get_WebName(); }

    explicit Encoding(Kind kind = Kind::UTF8) : _kind(static_cast<int32_t>(kind)) {}

private:
    int32_t _kind;
};
} // namespace System::Text
