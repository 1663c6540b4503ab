/*
 * Passes log messages to the console and registers the class with Oxbind as a sealed ILogger.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/ConsoleLogger.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Console.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, ConsoleLogger)

void ConsoleLogger::Bind(ClassBuilder<ConsoleLogger>& c)
{
    c.Sealed();
    c.Implements<ILogger>();
    c.Method("Log", &ConsoleLogger::Log);
}

// The level is ignored, so messages of different levels look the same.
void ConsoleLogger::Log(int32_t, Ref<System::String> message)
{
    System::Console::WriteLine(message);
}
