// QuarnEngine.WWWTranscoder: the byte escaping of web forms: URL encoding ("%2f", "+" for a blank)
// and the quoted-printable form of header words ("=2F", "_" for a blank).
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Encoding.h"

namespace QuarnEngine
{
using Oxbind::Ref;

class WWWTranscoder : public System::Object
{
    OXBIND_CLASS(WWWTranscoder, System::Object)
public:
    static Ref<System::String> URLEncode(Ref<System::String> toEncode, Ref<System::Text::Encoding> e);
    static Ref<Oxbind::Array<uint8_t>> URLEncode(Ref<Oxbind::Array<uint8_t>> toEncode);
    static Ref<System::String> QPEncode(Ref<System::String> toEncode, Ref<System::Text::Encoding> e);
    // Bytes 33..126 outside `forbidden` pass, a blank becomes `space`, the rest `escapeChar` + two hex digits.
    static Ref<Oxbind::Array<uint8_t>> Encode(Ref<Oxbind::Array<uint8_t>> input, uint8_t escapeChar, uint8_t space,
                                              Ref<Oxbind::Array<uint8_t>> forbidden, bool uppercase);
    static bool SevenBitClean(Ref<System::String> s, Ref<System::Text::Encoding> e);
    // Every byte in 32..126 (so the empty array is clean).
    static bool SevenBitClean(Ref<Oxbind::Array<uint8_t>> input);

private:
    static Ref<Oxbind::Array<uint8_t>> ucHexChars;
    static Ref<Oxbind::Array<uint8_t>> lcHexChars;
    static uint8_t urlEscapeChar;
    static uint8_t urlSpace;
    static Ref<Oxbind::Array<uint8_t>> urlForbidden;
    static uint8_t qpEscapeChar;
    static uint8_t qpSpace;
    static Ref<Oxbind::Array<uint8_t>> qpForbidden;

    // The static constructor: the tables on first use.
    static void EnsureTables();
    static Ref<Oxbind::Array<uint8_t>> Byte2Hex(uint8_t b, Ref<Oxbind::Array<uint8_t>> hexChars);
    static bool ByteArrayContains(Ref<Oxbind::Array<uint8_t>> array, uint8_t b);
};
} // namespace QuarnEngine
