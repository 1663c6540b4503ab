// QuarnEngine.Cloud.Analytics.IWWW, BaseWWW and IWWWFactory: the client's view of one web request
// (body, error, response headers with the status line under "STATUS", names upper-cased as the
// engine's request stores them) and the maker of started requests. Main thread only.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/Dictionary.h"

namespace QuarnEngine::Cloud::Analytics
{
using Oxbind::Array;
using Oxbind::Ref;
using HeaderDictionary = Oxbind::Dictionary<System::String, System::String>;

class IWWW : public System::IDisposable
{
    OXBIND_INTERFACE(IWWW)
public:
    virtual Ref<Array<uint8_t>> get_bytes() = 0;
    virtual Ref<System::String> get_error() = 0;
    virtual int32_t get_statusCode() = 0;
    virtual Ref<HeaderDictionary> get_responseHeaders() = 0;
    // What a coroutine yields to wait for the request.
    virtual Ref<System::Object> get_WWW() = 0;
    virtual Ref<System::String> GetHeader(Ref<System::String> key) = 0;
};

class IWWWFactory : public Oxbind::Interface
{
    OXBIND_INTERFACE(IWWWFactory)
public:
    // A request already started; `body` may be null.
    virtual Ref<IWWW> newWWW(Ref<System::String> url, Ref<Array<uint8_t>> body, Ref<HeaderDictionary> headers) = 0;
};

class BaseWWW : public System::Object, public IWWW
{
    OXBIND_CLASS(BaseWWW, System::Object)
public:
    virtual Ref<Array<uint8_t>> get_bytes() override = 0;
    virtual Ref<System::String> get_error() override = 0;
    virtual Ref<HeaderDictionary> get_responseHeaders() override = 0;
    virtual Ref<System::Object> get_WWW() override = 0;
    virtual void Dispose() override = 0;
    // The value under the upper-cased key, or null; ArgumentNullException for a null key.
    virtual Ref<System::String> GetHeader(Ref<System::String> key) override;
    // The code of the "STATUS" line ("HTTP/1.1 304 Not Modified"); 0 for a missing or malformed line.
    virtual int32_t get_statusCode() override;
    Ref<System::String> ToString() override;
};
} // namespace QuarnEngine::Cloud::Analytics
