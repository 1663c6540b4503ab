/*
 * Derives single headers, the status code and a printable dump from the raw data that a concrete
 * request supplies. The getters for body, error and headers are the only source: get_statusCode
 * asks GetHeader, which in turn asks get_responseHeaders. Nothing is cached, so each call reflects
 * what the subclass returns at that moment.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/Web.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/Parse.h"
#include "Platform/Oxbind/StringBuilder.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IWWW)

void IWWW::Bind(ClassBuilder<IWWW>& c)
{
    // Dispose comes in through this interface and is therefore not listed below.
    c.Implements<System::IDisposable>();
    c.Abstract("get_bytes", &IWWW::get_bytes);
    c.Abstract("get_error", &IWWW::get_error);
    c.Abstract("get_statusCode", &IWWW::get_statusCode);
    c.Abstract("get_responseHeaders", &IWWW::get_responseHeaders);
    c.Abstract("get_WWW", &IWWW::get_WWW);
    c.Abstract("GetHeader", &IWWW::GetHeader);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IWWWFactory)

void IWWWFactory::Bind(ClassBuilder<IWWWFactory>& c)
{
    c.Abstract("newWWW", &IWWWFactory::newWWW);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, BaseWWW)

void BaseWWW::Bind(ClassBuilder<BaseWWW>& c)
{
    c.Implements<IWWW>();
    c.Abstract("get_bytes", &BaseWWW::get_bytes);
    c.Abstract("get_error", &BaseWWW::get_error);
    c.Abstract("get_responseHeaders", &BaseWWW::get_responseHeaders);
    c.Abstract("get_WWW", &BaseWWW::get_WWW);
    c.Abstract("Dispose", &BaseWWW::Dispose);
    c.Virtual("GetHeader", &BaseWWW::GetHeader);
    c.Virtual("get_statusCode", &BaseWWW::get_statusCode);
    c.Override("ToString", &BaseWWW::ToString);
}

// Stored names must already be upper-case: "etag" is looked up as "ETAG", and an entry stored as
// "ETag" would not be found. Missing headers and a missing name both give null.
Ref<String> BaseWWW::GetHeader(Ref<String> key)
{
    if (key == nullptr)
        ThrowNew<System::ArgumentNullException>("key"_s);
    Ref<HeaderDictionary> headers = get_responseHeaders();
    Ref<String> value;
    if (headers == nullptr || !headers->TryGetValue(key->ToUpper(), value))
        return nullptr;
    return value;
}

int32_t BaseWWW::get_statusCode()
{
    Ref<String> status = GetHeader("STATUS"_s);
    if (status == nullptr)
        return 0;
    // At most three parts: the reason phrase may hold spaces.
    std::u16string_view line = status->View();
    size_t first = line.find(u' ');
    if (first == std::u16string_view::npos)
        return 0;
    // For "HTTP/1.1 304 Not Modified" `first` is 8, the rest is "304 Not Modified" and the code
    // "304". Without a reason phrase the second search finds nothing and the whole rest is taken.
    std::u16string_view rest = line.substr(first + 1);
    std::u16string_view code = rest.substr(0, rest.find(u' '));
    int64_t value = 0;
    // Parsed as 64 bits and then range-checked, so that 3000000000 gives 0 instead of wrapping to
    // a negative code in the cast. A second space before the code leaves an empty part, which also
    // gives 0.
    if (!System::Int64::TryParse(String::NewUtf16(code), value) || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}

// The error and body sections appear only when their getters return non-null, but the "Headers:"
// title is always written. The status line shows up among the headers, under the key STATUS.
Ref<String> BaseWWW::ToString()
{
    Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
    if (Ref<String> error = get_error())
        text->Append("Error:")->Append(error)->Append(u'\n');
    text->Append("Headers:\n");
    if (Ref<HeaderDictionary> headers = get_responseHeaders())
        for (KeyValuePair<String, String> header : *headers)
            text->Append("  key:")->Append(header.Key)->Append(" value:")->Append(header.Value)->Append(u'\n');
    // The body is decoded as UTF-8 whatever its content type, so binary data will not be readable
    // in the dump.
    if (Ref<Array<uint8_t>> bytes = get_bytes())
        text->Append("Body:")->Append(System::Text::UTF8Encoding::GetString(bytes))->Append(u'\n');
    return text->ToString();
}
