// QuarnEngine.Cloud.Analytics.ConsoleLogger: writes every message as one line to standard output.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

namespace QuarnEngine::Cloud::Analytics
{
class ConsoleLogger final : public System::Object, public ILogger
{
    OXBIND_CLASS(ConsoleLogger, System::Object)
public:
    ConsoleLogger() = default;
    void Log(int32_t logLevel, Ref<System::String> message) override;
};
} // namespace QuarnEngine::Cloud::Analytics
