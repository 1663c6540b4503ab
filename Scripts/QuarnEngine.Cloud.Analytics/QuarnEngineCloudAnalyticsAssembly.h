// The analytics client's script assembly "QuarnEngine.Cloud.Analytics.dll". The program registers it
// after the engine's assembly, whose log it writes to:
//
//     oxbind_register_assembly(kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly);
#pragma once

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kQuarnEngineCloudAnalyticsAssemblyName[] = "QuarnEngine.Cloud.Analytics.dll";

void RegisterQuarnEngineCloudAnalyticsAssembly(Oxbind::AssemblyBuilder& assembly);
