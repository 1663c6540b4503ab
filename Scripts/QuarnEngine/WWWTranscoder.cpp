#include "Scripts/QuarnEngine/WWWTranscoder.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/WWW.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using System::String;
using System::Text::Encoding;
using namespace Oxbind::Literals;

OXBIND_DEFINE_CLASS(QuarnEngine, WWWTranscoder)

Ref<Array<uint8_t>> QuarnEngine::WWWTranscoder::ucHexChars;
Ref<Array<uint8_t>> QuarnEngine::WWWTranscoder::lcHexChars;
uint8_t QuarnEngine::WWWTranscoder::urlEscapeChar = 0;
uint8_t QuarnEngine::WWWTranscoder::urlSpace = 0;
Ref<Array<uint8_t>> QuarnEngine::WWWTranscoder::urlForbidden;
uint8_t QuarnEngine::WWWTranscoder::qpEscapeChar = 0;
uint8_t QuarnEngine::WWWTranscoder::qpSpace = 0;
Ref<Array<uint8_t>> QuarnEngine::WWWTranscoder::qpForbidden;

void QuarnEngine::WWWTranscoder::Bind(ClassBuilder<WWWTranscoder>& c)
{
    c.StaticField("ucHexChars", &ucHexChars, Access::Private);
    c.StaticField("lcHexChars", &lcHexChars, Access::Private);
    c.StaticField("urlEscapeChar", &urlEscapeChar, Access::Private);
    c.StaticField("urlSpace", &urlSpace, Access::Private);
    c.StaticField("urlForbidden", &urlForbidden, Access::Private);
    c.StaticField("qpEscapeChar", &qpEscapeChar, Access::Private);
    c.StaticField("qpSpace", &qpSpace, Access::Private);
    c.StaticField("qpForbidden", &qpForbidden, Access::Private);
    c.Method("Byte2Hex", &WWWTranscoder::Byte2Hex, Access::Private);
    c.Method<Ref<String> (*)(Ref<String>, Ref<Encoding>)>("URLEncode", &WWWTranscoder::URLEncode);
    c.Method<Ref<Array<uint8_t>> (*)(Ref<Array<uint8_t>>)>("URLEncode", &WWWTranscoder::URLEncode);
    c.Method("QPEncode", &WWWTranscoder::QPEncode);
    c.Method("Encode", &WWWTranscoder::Encode);
    c.Method("ByteArrayContains", &WWWTranscoder::ByteArrayContains, Access::Private);
    c.Method<bool (*)(Ref<String>, Ref<Encoding>)>("SevenBitClean", &WWWTranscoder::SevenBitClean);
    c.Method<bool (*)(Ref<Array<uint8_t>>)>("SevenBitClean", &WWWTranscoder::SevenBitClean);
}

void QuarnEngine::WWWTranscoder::EnsureTables()
{
    if (qpForbidden != nullptr)
        return;
    Ref<Encoding> ascii = WWW::get_DefaultEncoding();
    ucHexChars = ascii->GetBytes("0123456789ABCDEF"_s);
    lcHexChars = ascii->GetBytes("0123456789abcdef"_s);
    urlEscapeChar = '%';
    urlSpace = '+';
    urlForbidden = ascii->GetBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`"_s);
    qpEscapeChar = '=';
    qpSpace = '_';
    qpForbidden = ascii->GetBytes("&;=?\"'%+_"_s);
}

Ref<Array<uint8_t>> QuarnEngine::WWWTranscoder::Byte2Hex(uint8_t b, Ref<Array<uint8_t>> hexChars)
{
    Ref<Array<uint8_t>> pair = Array<uint8_t>::New(2);
    pair->Data()[0] = (*hexChars)[b >> 4];
    pair->Data()[1] = (*hexChars)[b & 15];
    return pair;
}

Ref<String> QuarnEngine::WWWTranscoder::URLEncode(Ref<String> toEncode, Ref<Encoding> e)
{
    EnsureTables();
    return WWW::get_DefaultEncoding()->GetString(Encode(e->GetBytes(toEncode), urlEscapeChar, urlSpace, urlForbidden, false));
}

Ref<Array<uint8_t>> QuarnEngine::WWWTranscoder::URLEncode(Ref<Array<uint8_t>> toEncode)
{
    EnsureTables();
    return Encode(toEncode, urlEscapeChar, urlSpace, urlForbidden, false);
}

Ref<String> QuarnEngine::WWWTranscoder::QPEncode(Ref<String> toEncode, Ref<Encoding> e)
{
    EnsureTables();
    return WWW::get_DefaultEncoding()->GetString(Encode(e->GetBytes(toEncode), qpEscapeChar, qpSpace, qpForbidden, true));
}

Ref<Array<uint8_t>> QuarnEngine::WWWTranscoder::Encode(Ref<Array<uint8_t>> input, uint8_t escapeChar, uint8_t space,
                                                      Ref<Array<uint8_t>> forbidden, bool uppercase)
{
    EnsureTables();
    std::string out;
    out.reserve(static_cast<size_t>(input->get_Length()) * 2);
    for (int32_t i = 0; i < input->get_Length(); ++i)
    {
        const uint8_t b = input->Data()[i];
        if (b == 32)
            out.push_back(static_cast<char>(space));
        else if (b >= 33 && b <= 126 && !ByteArrayContains(forbidden, b))
            out.push_back(static_cast<char>(b));
        else
        {
            Ref<Array<uint8_t>> hex = Byte2Hex(b, uppercase ? ucHexChars : lcHexChars);
            out.push_back(static_cast<char>(escapeChar));
            out.push_back(static_cast<char>(hex->Data()[0]));
            out.push_back(static_cast<char>(hex->Data()[1]));
        }
    }
    Ref<Array<uint8_t>> result = Array<uint8_t>::New(static_cast<int32_t>(out.size()));
    std::copy(out.begin(), out.end(), result->Data());
    return result;
}

bool QuarnEngine::WWWTranscoder::ByteArrayContains(Ref<Array<uint8_t>> array, uint8_t b)
{
    for (int32_t i = 0; i < array->get_Length(); ++i)
        if (array->Data()[i] == b)
            return true;
    return false;
}

bool QuarnEngine::WWWTranscoder::SevenBitClean(Ref<String> s, Ref<Encoding> e)
{
    return SevenBitClean(e->GetBytes(s));
}

bool QuarnEngine::WWWTranscoder::SevenBitClean(Ref<Array<uint8_t>> input)
{
    for (int32_t i = 0; i < input->get_Length(); ++i)
        if (input->Data()[i] < 32 || input->Data()[i] > 126)
            return false;
    return true;
}
