#include "Scripts/QuarnEngine/WWW.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Dictionary;
using Oxbind::New;
using Oxbind::Ref;
using System::String;
using namespace Oxbind::Literals;

OXBIND_DEFINE_CLASS(QuarnEngine, WWW)

void QuarnEngine::WWW::Bind(ClassBuilder<WWW>& c)
{
    c.Field("m_Ptr", &WWW::m_Ptr, Access::Internal).NotSerialized().Attribute<NotRenamedAttribute>();
    c.Method("Dispose", &WWW::Dispose);
    c.Override("Finalize", &WWW::Finalize, Access::Protected);
    c.Property("isDone", &WWW::get_isDone);
    c.Property("error", &WWW::get_error);
    c.Property("bytes", &WWW::get_bytes);
    c.Property("responseHeadersString", &WWW::get_responseHeadersString);
    c.Property("responseHeaders", &WWW::get_responseHeaders);
    c.Method("InitWWW", &WWW::InitWWW, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("DestroyWWW", &WWW::DestroyWWW, Access::Private).Attribute<WrapperlessIcall>();
}

QuarnEngine::WWW::WWW(Ref<String> url) : WWW(url, nullptr, nullptr)
{
}

QuarnEngine::WWW::WWW(Ref<String> url, Ref<Array<uint8_t>> postData, Ref<Dictionary<String, String>> headers)
{
    Ref<Array<String>> flat = Array<String>::New(headers != nullptr ? 2 * headers->get_Count() : 0);
    int32_t i = 0;
    if (headers != nullptr)
        for (Oxbind::KeyValuePair<String, String> header : *headers)
        {
            flat->Data()[i++] = header.Key;
            flat->Data()[i++] = header.Value;
        }
    InitWWW(url, postData, flat);
}

void QuarnEngine::WWW::InitWWW(Ref<String> url, Ref<Array<uint8_t>> postData, Ref<Array<String>> iHeaders)
{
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
    Ref<Dictionary<String, String>> headers = New<Dictionary<String, String>>();
    Ref<String> text = get_responseHeadersString();
    if (text == nullptr)
        return headers;
    std::u16string_view rest = text->View();
    while (!rest.empty())
    {
        size_t end = rest.find(u'\n');
        std::u16string_view line = rest.substr(0, end);
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        if (line.starts_with(u"HTTP/"))
        {
            headers->set_Item("STATUS"_s, String::NewUtf16(line));
            continue;
        }
        size_t colon = line.find(u": ");
        if (colon == std::u16string_view::npos)
            continue;
        headers->set_Item(String::NewUtf16(line.substr(0, colon))->ToUpper(), String::NewUtf16(line.substr(colon + 2)));
    }
    return headers;
}
