// QuarnEngine.Cloud.Analytics.QuarnLogger: the engine-log sink. Level 1 goes to the engine log as an
// error, 2 as a warning, 3 as an ordinary line; any other level is dropped.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

namespace QuarnEngine::Cloud::Analytics
{
class QuarnLogger final : public System::Object, public ILogger
{
    OXBIND_CLASS(QuarnLogger, System::Object)
public:
    QuarnLogger() = default;
    void Log(int32_t logLevel, Ref<System::String> message) override;
};
} // namespace QuarnEngine::Cloud::Analytics
