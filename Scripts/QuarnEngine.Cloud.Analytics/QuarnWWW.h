// QuarnEngine.Cloud.Analytics.QuarnWWW: the client's view of one engine web request (QuarnEngine.WWW):
// its body, error, upper-cased response headers; the request itself is what a coroutine yields.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/Web.h"
#include "Scripts/QuarnEngine/WWW.h"

namespace QuarnEngine::Cloud::Analytics
{
class QuarnWWW final : public BaseWWW
{
    OXBIND_CLASS(QuarnWWW, BaseWWW)
public:
    explicit QuarnWWW(Ref<QuarnEngine::WWW> www) : m_WWW(www) {}

    Ref<Array<uint8_t>> get_bytes() override { return m_WWW->get_bytes(); }
    Ref<System::String> get_error() override { return m_WWW->get_error(); }
    Ref<HeaderDictionary> get_responseHeaders() override { return m_WWW->get_responseHeaders(); }
    Ref<System::Object> get_WWW() override { return m_WWW; }
    void Dispose() override { m_WWW->Dispose(); }

private:
    Ref<QuarnEngine::WWW> m_WWW;
};
} // namespace QuarnEngine::Cloud::Analytics
