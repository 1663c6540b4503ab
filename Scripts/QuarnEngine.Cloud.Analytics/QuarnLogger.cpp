/*
 * Picks one of three engine log calls by the number it is given and holds no state. The numbers
 * match Error, Warning and Info in the public LogLevel, so 0, its None, prints nothing.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Debug.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, QuarnLogger)

void QuarnLogger::Bind(ClassBuilder<QuarnLogger>& c)
{
    c.Sealed();
    c.Implements<ILogger>();
    c.Method("Log", &QuarnLogger::Log);
}

void QuarnLogger::Log(int32_t logLevel, Ref<System::String> message)
{
    switch (logLevel)
    {
    case 1: QuarnEngine::Debug::LogError(message); break;
    case 2: QuarnEngine::Debug::LogWarning(message); break;
    case 3: QuarnEngine::Debug::Log(message); break;
    default: break;
    }
}
