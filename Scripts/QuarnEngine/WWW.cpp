#include "Scripts/QuarnEngine/WWW.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/StringReader.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/QuarnException.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/QuarnEngine/WWWForm.h"
#include "Scripts/QuarnEngine/WWWTranscoder.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Dictionary;
using Oxbind::New;
using Oxbind::Ref;
using System::String;
using System::Collections::Hashtable;
using System::Text::Encoding;
using namespace Oxbind::Literals;

OXBIND_DEFINE_CLASS(QuarnEngine, WWW)

void QuarnEngine::WWW::Bind(ClassBuilder<WWW>& c)
{
    c.Field("m_Ptr", &WWW::m_Ptr, Access::Internal).NotSerialized().Attribute<NotRenamedAttribute>();
    c.Method("Dispose", &WWW::Dispose);
    c.Override("Finalize", &WWW::Finalize, Access::Protected);
    c.Property("isDone", &WWW::get_isDone).AccessorAttribute<WrapperlessIcall>();
    c.Property("error", &WWW::get_error).AccessorAttribute<WrapperlessIcall>();
    c.Property("bytes", &WWW::get_bytes).AccessorAttribute<WrapperlessIcall>();
    c.Property("responseHeadersString", &WWW::get_responseHeadersString).AccessorAttribute<WrapperlessIcall>();
    c.Property("responseHeaders", &WWW::get_responseHeaders);
    c.Property("text", &WWW::get_text);
    c.Property("texture", &WWW::get_texture);
    c.Property("DefaultEncoding", &WWW::get_DefaultEncoding, Access::Internal);
    c.Method<Ref<String> (*)(Ref<String>)>("EscapeURL", &WWW::EscapeURL);
    c.Method<Ref<String> (*)(Ref<String>, Ref<Encoding>)>("EscapeURL", &WWW::EscapeURL);
    c.Method("ParseHTTPHeaderString", &WWW::ParseHTTPHeaderString, Access::Internal);
    c.Method("GetTextEncoder", &WWW::GetTextEncoder, Access::Private);
    c.Method("GetTexture", &WWW::GetTexture, Access::Private).Attribute<WrapperlessIcall>();
    c.Method<Ref<Array<String>> (*)(Ref<Hashtable>)>("FlattenedHeadersFrom", &WWW::FlattenedHeadersFrom, Access::Private);
    c.Method<Ref<Array<String>> (*)(Ref<Dictionary<String, String>>)>("FlattenedHeadersFrom", &WWW::FlattenedHeadersFrom,
                                                                      Access::Private);
    c.Method("InitWWW", &WWW::InitWWW, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("DestroyWWW", &WWW::DestroyWWW, Access::Private).Attribute<WrapperlessIcall>();
}

QuarnEngine::WWW::WWW(Ref<String> url) : WWW(url, nullptr, nullptr)
{
}

QuarnEngine::WWW::WWW(Ref<String> url, Ref<Array<uint8_t>> postData, Ref<Dictionary<String, String>> headers)
{
    InitWWW(url, postData, FlattenedHeadersFrom(headers));
}

QuarnEngine::WWW::WWW(Ref<String> url, Ref<WWWForm> form)
{
    Ref<Array<String>> flat = FlattenedHeadersFrom(form->get_headers());
    InitWWW(url, form->get_data(), flat);
}

Ref<Array<String>> QuarnEngine::WWW::FlattenedHeadersFrom(Ref<Hashtable> headers)
{
    if (headers == nullptr)
        return nullptr;
    Ref<Array<String>> flat = Array<String>::New(2 * headers->get_Count());
    for (int32_t k = 0; k < headers->get_Count(); ++k)
    {
        flat->Data()[2 * k] = headers->KeyAt(k)->ToString();
        flat->Data()[2 * k + 1] = headers->ValueAt(k)->ToString();
    }
    return flat;
}

Ref<Array<String>> QuarnEngine::WWW::FlattenedHeadersFrom(Ref<Dictionary<String, String>> headers)
{
    if (headers == nullptr)
        return nullptr;
    Ref<Array<String>> flat = Array<String>::New(2 * headers->get_Count());
    int32_t i = 0;
    for (Oxbind::KeyValuePair<String, String> header : *headers)
    {
        flat->Data()[i++] = header.Key->ToString();
        flat->Data()[i++] = header.Value->ToString();
    }
    return flat;
}

void QuarnEngine::WWW::InitWWW(Ref<String> url, Ref<Array<uint8_t>> postData, Ref<Array<String>> iHeaders)
{
    // A line break would let a header's text write further headers or end the request's head.
    for (int32_t i = 0; iHeaders != nullptr && i < iHeaders->get_Length(); ++i)
    {
        Ref<String> text = (*iHeaders)[i];
        if (text != nullptr && text->View().find_first_of(u"\r\n") != std::u16string_view::npos)
            Oxbind::ThrowNew<System::ArgumentException>(
                ("A request header contains a line break: " + text->ToUTF8()).c_str(), i % 2 == 0 ? "name" : "value");
    }
    ICalls::WWW_InitWWW(this, url.Get(), static_cast<System::Array*>(postData.GetObject()),
                        static_cast<System::Array*>(iHeaders.GetObject()));
}

void QuarnEngine::WWW::DestroyWWW(bool cancel)
{
    ICalls::WWW_DestroyWWW(this, cancel);
}

void QuarnEngine::WWW::Dispose()
{
    DestroyWWW(true);
}

void QuarnEngine::WWW::Finalize()
{
    struct BaseFinalizer
    {
        WWW* self;
        ~BaseFinalizer() { self->Object::Finalize(); }
    } base{this};
    // A raw object without a download has nothing to give back.
    if (m_Ptr != nullptr)
        DestroyWWW(false);
}

bool QuarnEngine::WWW::get_isDone()
{
    return ICalls::WWW_get_isDone(this);
}

Ref<String> QuarnEngine::WWW::get_error()
{
    return Ref<String>(ICalls::WWW_get_error(this));
}

Ref<Array<uint8_t>> QuarnEngine::WWW::get_bytes()
{
    return Ref<Array<uint8_t>>::FromObject(ICalls::WWW_get_bytes(this));
}

Ref<String> QuarnEngine::WWW::get_responseHeadersString()
{
    return Ref<String>(ICalls::WWW_get_responseHeadersString(this));
}

Ref<Dictionary<String, String>> QuarnEngine::WWW::get_responseHeaders()
{
    if (!get_isDone())
        Oxbind::ThrowNew<QuarnException>("WWW is not finished downloading yet"_s);
    return ParseHTTPHeaderString(get_responseHeadersString());
}

Ref<Dictionary<String, String>> QuarnEngine::WWW::ParseHTTPHeaderString(Ref<String> input)
{
    if (input == nullptr)
        Oxbind::ThrowNew<System::ArgumentException>("input was null to ParseHTTPHeaderString", "");
    Ref<Dictionary<String, String>> headers = New<Dictionary<String, String>>();
    Ref<System::IO::StringReader> reader = New<System::IO::StringReader>(input);
    int32_t index = 0;
    for (Ref<String> line = reader->ReadLine(); line != nullptr; line = reader->ReadLine())
    {
        if (index++ == 0 && line->StartsWith("HTTP"_s))
        {
            headers->set_Item("STATUS"_s, line);
            continue;
        }
        const int32_t colon = line->IndexOf(": "_s);
        if (colon == -1)
            continue;
        headers->set_Item(line->Substring(0, colon)->ToUpper(), line->Substring(colon + 2));
    }
    return headers;
}

Ref<String> QuarnEngine::WWW::get_text()
{
    if (!get_isDone())
        Oxbind::ThrowNew<QuarnException>("WWW is not ready downloading yet"_s);
    Ref<Encoding> encoding = GetTextEncoder();
    return encoding->GetString(get_bytes());
}

Ref<Encoding> QuarnEngine::WWW::GetTextEncoder()
{
    Ref<Dictionary<String, String>> headers = get_responseHeaders();
    Ref<String> contentType;
    if (headers->TryGetValue("CONTENT-TYPE"_s, contentType))
    {
        const int32_t charset = contentType->ToLower()->IndexOf("charset"_s);
        if (charset > -1)
        {
            const int32_t equals = contentType->IndexOf(u'=', charset);
            if (equals > -1)
            {
                Ref<String> name = contentType->Substring(equals + 1)->Trim();
                std::u16string_view units = name->View();
                while (!units.empty() && (units.front() == u'\'' || units.front() == u'"'))
                    units.remove_prefix(1);
                while (!units.empty() && (units.back() == u'\'' || units.back() == u'"'))
                    units.remove_suffix(1);
                name = String::NewUtf16(units)->Trim();
                const int32_t semicolon = name->IndexOf(u';');
                if (semicolon > -1)
                    name = name->Substring(0, semicolon);
                try
                {
                    return Encoding::GetEncoding(name);
                }
                catch (const Oxbind::ScriptException&)
                {
                    Debug::Log("Unsupported encoding: '"_s + name + "'");
                }
            }
        }
    }
    return Encoding::get_UTF8();
}

Ref<QuarnEngine::Texture2D> QuarnEngine::WWW::GetTexture(bool markNonReadable)
{
    return Ref<QuarnEngine::Texture2D>::FromObject(static_cast<System::Object*>(ICalls::WWW_GetTexture(this, markNonReadable)));
}

Ref<QuarnEngine::Texture2D> QuarnEngine::WWW::get_texture()
{
    return GetTexture(false);
}

Ref<String> QuarnEngine::WWW::EscapeURL(Ref<String> s)
{
    return EscapeURL(s, Encoding::get_UTF8());
}

Ref<String> QuarnEngine::WWW::EscapeURL(Ref<String> s, Ref<Encoding> e)
{
    if (s == nullptr)
        return nullptr;
    if (s->get_Length() == 0)
        return String::get_Empty();
    if (e == nullptr)
        return nullptr;
    return WWWTranscoder::URLEncode(s, e);
}
