// QuarnEngine.WWW: a started engine web request (m_Ptr, the native download the engine reads in place)
// that a coroutine yields to wait for it: its state, error, body, text, texture and response headers.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Encoding.h"
#include "Platform/Oxbind/Hashtable.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class Texture2D;
class WWWForm;

// Not an IDisposable subobject in C++: the engine reads m_Ptr right after the object header.
class WWW : public System::Object
{
    OXBIND_CLASS(WWW, System::Object)
public:
    // The engine's raw object (tests set m_Ptr themselves).
    WWW() = default;
    explicit WWW(Ref<System::String> url);
    // No body (null) makes a GET; headers go in their order, a later equal name winning.
    // A header name or value with CR or LF is refused (ArgumentException) and nothing starts.
    WWW(Ref<System::String> url, Ref<Oxbind::Array<uint8_t>> postData, Ref<Oxbind::Dictionary<System::String, System::String>> headers);
    // The form's headers, then its body; a null form raises before anything starts.
    WWW(Ref<System::String> url, Ref<WWWForm> form);

    void* m_Ptr = nullptr;

    void Dispose();
    void Finalize() override;
    // Each raises "WWW class has already been disposed." after Dispose.
    bool get_isDone();
    Ref<System::String> get_error();
    Ref<Oxbind::Array<uint8_t>> get_bytes();
    Ref<System::String> get_responseHeadersString();
    // QuarnException "WWW is not finished downloading yet" before the end.
    Ref<Oxbind::Dictionary<System::String, System::String>> get_responseHeaders();
    // Decoded with the response's charset (UTF-8 without one); QuarnException "WWW is not ready
    // downloading yet" before the end.
    Ref<System::String> get_text();
    // A new texture from the body on every read (8 x 8 before the body is there).
    Ref<Texture2D> get_texture();
    static Ref<System::Text::Encoding> get_DefaultEncoding() { return System::Text::Encoding::get_ASCII(); }
    static Ref<System::String> EscapeURL(Ref<System::String> s);
    static Ref<System::String> EscapeURL(Ref<System::String> s, Ref<System::Text::Encoding> e);
    // A first line opening with "HTTP" under "STATUS"; other lines split at the first ": ", names
    // upper-cased, later names winning, lines without ": " skipped. ArgumentException for null.
    static Ref<Oxbind::Dictionary<System::String, System::String>> ParseHTTPHeaderString(Ref<System::String> input);

private:
    void InitWWW(Ref<System::String> url, Ref<Oxbind::Array<uint8_t>> postData, Ref<Oxbind::Array<System::String>> iHeaders);
    void DestroyWWW(bool cancel);
    Ref<System::Text::Encoding> GetTextEncoder();
    Ref<Texture2D> GetTexture(bool markNonReadable);
    static Ref<Oxbind::Array<System::String>> FlattenedHeadersFrom(Ref<System::Collections::Hashtable> headers);
    static Ref<Oxbind::Array<System::String>> FlattenedHeadersFrom(Ref<Oxbind::Dictionary<System::String, System::String>> headers);
};
} // namespace QuarnEngine
