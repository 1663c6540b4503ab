/*
 * Names the analytics client's script types to the binding layer in one chained call on the
 * builder it is given. It keeps no state of its own: the program passes the function by address
 * along with the assembly name, and the builder that comes in receives the whole list. The long
 * run of includes serves that list, since a type has to be declared here before it can be a
 * template argument. Adding a type therefore takes two edits, its header above and its entry in
 * the chain.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/AnalyticsEvent.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/ArchiveManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/BasePlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/ConsoleLogger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/DataDispatcher.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EventManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/GameSessionInfo.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/LogRedaction.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionEventQueue.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionImpl.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Coroutines.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileSystem.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/GameObserver.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/JSONHelper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/PlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalytics.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalyticsVersion.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnCoroutineManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnWWW.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Rest.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionValues.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Simulation.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/VirtualFileSystem.h"

// The using directive sits inside the body, so short names such as Logger, LogLevel and Coroutine
// are opened up for this function alone and do not leak into the rest of the file. The function
// takes the builder by reference and returns nothing; what it adds is left in that builder.
void RegisterQuarnEngineCloudAnalyticsAssembly(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngine::Cloud::Analytics;
    // Enums such as RestVerb and LogLevel go through the same Class call as classes and
    // interfaces, and nested types are named through their owner, as in
    // RestParams::ResultCallback. The generic queue takes two entries: its open definition, passed
    // as a value, and then the closed form over String. Bases stand ahead of what derives from
    // them in the web and coroutine groups: BaseWWW comes before TimedOutWWW and QuarnWWW, and
    // CoroutineManager before QuarnCoroutineManager. A new type fits in after its base in the same
    // way.
    assembly.Class<InvalidJSONException>()
        .Class<Json>()
        .Class<Json::Parser>()
        .Class<Json::Parser::TOKEN>()
        .Class<Json::Serializer>()
        .Class<JSONHelper>()
        .Class<EpochTime>()
        .Class<LogLevelInternal>()
        .Class<ILogger>()
        .Class<Logger>()
        .Class<ConsoleLogger>()
        .Class<QuarnLogger>()
        .Class<IFileSystem>()
        .Class<FileSystem>()
        .Class<Util::WindowsFile>()
        .Class<Util::WindowsDirectory>()
        .Class<VirtualFilePath>()
        .Class<VirtualFile>()
        .Class<VirtualFileDirectory>()
        .Class<VirtualFileSystem>()
        .Class<IFileStore>()
        .Class<FileStore>()
        .Class<ISessionValues>()
        .Class<SessionValues>()
        .Class<CoroutineState>()
        .Class<ICoroutine>()
        .Class<ICoroutineManager>()
        .Class<Coroutine>()
        .Class<CoroutineManager>()
        .Class<IWWW>()
        .Class<IWWWFactory>()
        .Class<BaseWWW>()
        .Class<RestVerb>()
        .Class<RestParams>()
        .Class<RestParams::ResultCallback>()
        .Class<IRest>()
        .Class<RestRequest>()
        .Class<TimedOutWWW>()
        .Class<Rest>()
        .Class<IApplication>()
        .Class<ISystem>()
        .Class<ISystemInfo>()
        .Class<IPlatformWrapper>()
        .Class<TestWaitForSeconds>()
        .Class<TestWWW>()
        .Class<TestCoroutineManager>()
        .Class<QuarnAnalyticsVersion>()
        .Class<ISessionConfig>()
        .Class<ISessionConfigListener>()
        .Class<SessionConfig>()
        .Class<CoroutineHost>()
        .Class<QuarnCoroutineManager>()
        .Class<QuarnWWW>()
        .Class<LogRedaction>()
        .Class<IGameSessionInfo>()
        .Class<GameSessionInfo>()
        .Class<IGameSessionInfoFactory>()
        .Class<GameSessionInfoFactory>()
        .Class<AnalyticsEvent>()
        .Class<AppStartEvent>()
        .Class<AppRunningEvent>()
        .Class<DeviceInfoEvent>()
        .Class<TransactionEvent>()
        .Class<UserInfoEvent>()
        .Class<CustomEvent>()
        .Class(ConcurrentQueueDefinition())
        .Class<ConcurrentQueue<System::String>>()
        .Class<ISessionEventQueue>()
        .Class<SessionEventQueue>()
        .Class<SessionEventQueue::ConcurrentSessionQueue>()
        .Class<ISessionEventQueueFactory>()
        .Class<SessionEventQueueFactory>()
        .Class<IArchiveManager>()
        .Class<ArchiveManager>()
        .Class<IDataProducer>()
        .Class<IEventManager>()
        .Class<EventManager>()
        .Class<IDataDispatcher>()
        .Class<DataDispatcher>()
        .Class<AnalyticsResultInternal>()
        .Class<IGameObserverListener>()
        .Class<SessionImpl>()
        .Class<SessionImpl::State>()
        .Class<IQuarnAnalyticsSession>()
        .Class<GameObserver>()
        .Class<BasePlatformWrapper>()
        .Class<iOSWrapper>()
        .Class<PlatformWrapper>()
        .Class<AnalyticsResult>()
        .Class<SexEnum>()
        .Class<LogLevel>()
        .Class<QuarnAnalytics>();
}
