// QuarnEngine.WWW: a started engine web request (m_Ptr, the native download the engine reads in place)
// that a coroutine yields to wait for it. This is the part the analytics client uses: the request with
// body and headers, its state, error, body and response headers, and disposal; forms, textures and the
// other constructors come with the web-request classes (issue 136).
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/Dictionary.h"

namespace QuarnEngine
{
using Oxbind::Ref;

// Not an IDisposable subobject in C++: the engine reads m_Ptr right after the object header.
class WWW : public System::Object
{
    OXBIND_CLASS(WWW, System::Object)
public:
    // The engine's raw object (tests set m_Ptr themselves).
    WWW() = default;
    explicit WWW(Ref<System::String> url);
    // No body (null) makes a GET; headers go in their order, a later equal name winning.
    WWW(Ref<System::String> url, Ref<Oxbind::Array<uint8_t>> postData, Ref<Oxbind::Dictionary<System::String, System::String>> headers);

    void* m_Ptr = nullptr;

    void Dispose();
    void Finalize() override;
    // Each raises "WWW class has already been disposed." after Dispose.
    bool get_isDone();
    Ref<System::String> get_error();
    Ref<Oxbind::Array<uint8_t>> get_bytes();
    Ref<System::String> get_responseHeadersString();
    // Names upper-cased; a status line ("HTTP/...") under "STATUS"; lines without ": " are skipped.
    Ref<Oxbind::Dictionary<System::String, System::String>> get_responseHeaders();

private:
    void InitWWW(Ref<System::String> url, Ref<Oxbind::Array<uint8_t>> postData, Ref<Oxbind::Array<System::String>> iHeaders);
    void DestroyWWW(bool cancel);
};
} // namespace QuarnEngine
