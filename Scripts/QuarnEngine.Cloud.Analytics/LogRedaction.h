// QuarnEngine.Cloud.Analytics.LogRedaction: what the client logs of events, batches, requests and
// session info shows purchase receipts, their signatures and the device id as "<redacted>": the
// value after each "receipt", "signature" or "deviceid" key of JSON text anywhere in a message.
#pragma once

#include "Platform/Oxbind/String.h"

namespace QuarnEngine::Cloud::Analytics
{
class LogRedaction final : public System::Object
{
    OXBIND_CLASS(LogRedaction, System::Object)
public:
    // Null for null; the text itself when it names none of the keys.
    static Oxbind::Ref<System::String> Redact(Oxbind::Ref<System::String> text);
};
} // namespace QuarnEngine::Cloud::Analytics
