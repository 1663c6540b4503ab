/*
 * Registers two test doubles with the Oxbind runtime, so that code holding an IPlatformWrapper or
 * an ISessionConfig can be handed them. Each OXBIND_DEFINE_CLASS is paired with a Bind function
 * that names the implemented interface and then lists the methods under their script names. The
 * answers come from the inline methods in the header, and the members behind those answers are not
 * registered, so a test changes them from C++. A method added to either class needs both its
 * override there and its entry here.
 */
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/TestPlatform.h"

#include "Platform/Oxbind/ClassBuilder.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;

OXBIND_DEFINE_CLASS(AnalyticsTests, ConfigTestPlatform)
void AnalyticsTests::ConfigTestPlatform::Bind(ClassBuilder<ConfigTestPlatform>& c)
{
    // Binding checks the interface's implementation against the entries that follow, so a missing
    // or misspelt name shows up when the class is bound.
    c.Implements<IPlatformWrapper>();
    c.Method("get_deviceMake", &ConfigTestPlatform::get_deviceMake);
    c.Method("get_isNetworkReachable", &ConfigTestPlatform::get_isNetworkReachable);
    c.Method("get_isWebPlayer", &ConfigTestPlatform::get_isWebPlayer);
    c.Method("get_isAndroidPlayer", &ConfigTestPlatform::get_isAndroidPlayer);
    c.Method("get_isIPhonePlayer", &ConfigTestPlatform::get_isIPhonePlayer);
    c.Method("get_isWebGLPlayer", &ConfigTestPlatform::get_isWebGLPlayer);
    c.Method("get_isEditor", &ConfigTestPlatform::get_isEditor);
    c.Method("get_levelCount", &ConfigTestPlatform::get_levelCount);
    c.Method("get_loadedLevel", &ConfigTestPlatform::get_loadedLevel);
    c.Method("get_loadedLevelName", &ConfigTestPlatform::get_loadedLevelName);
    c.Method("get_persistentDataPath", &ConfigTestPlatform::get_persistentDataPath);
    c.Method("get_platformName", &ConfigTestPlatform::get_platformName);
    c.Method("get_quarnVersion", &ConfigTestPlatform::get_quarnVersion);
    // Names are given as text, separately from the function pointer: this one, NewGuid and newWWW
    // are plain methods without the get_ prefix that the property accessors carry.
    c.Method("GetLongRandom", &ConfigTestPlatform::GetLongRandom);
    c.Method("NewGuid", &ConfigTestPlatform::NewGuid);
    c.Method("get_deviceModel", &ConfigTestPlatform::get_deviceModel);
    c.Method("get_deviceUniqueIdentifier", &ConfigTestPlatform::get_deviceUniqueIdentifier);
    c.Method("get_operatingSystem", &ConfigTestPlatform::get_operatingSystem);
    c.Method("get_processorType", &ConfigTestPlatform::get_processorType);
    c.Method("get_systemMemorySize", &ConfigTestPlatform::get_systemMemorySize);
    c.Method("newWWW", &ConfigTestPlatform::newWWW);
    c.Method("get_appVersion", &ConfigTestPlatform::get_appVersion);
    c.Method("get_appBundleIdentifier", &ConfigTestPlatform::get_appBundleIdentifier);
    c.Method("get_appInstallMode", &ConfigTestPlatform::get_appInstallMode);
    c.Method("get_isRootedOrJailbroken", &ConfigTestPlatform::get_isRootedOrJailbroken);
}

OXBIND_DEFINE_CLASS(AnalyticsTests, TestSessionConfig)
void AnalyticsTests::TestSessionConfig::Bind(ClassBuilder<TestSessionConfig>& c)
{
    // The entries follow the getters of the class one for one, including the two whose answers are
    // fixed and have no member behind them.
    c.Implements<ISessionConfig>();
    c.Method("get_analyticsEnabled", &TestSessionConfig::get_analyticsEnabled);
    c.Method("get_eventsEndPoint", &TestSessionConfig::get_eventsEndPoint);
    c.Method("get_requestNumbOfEvents", &TestSessionConfig::get_requestNumbOfEvents);
    c.Method("get_maxNumbOfEventInGroup", &TestSessionConfig::get_maxNumbOfEventInGroup);
    c.Method("get_maxTimeoutForGrouping", &TestSessionConfig::get_maxTimeoutForGrouping);
    c.Method("get_maxNumbOfEventInQueue", &TestSessionConfig::get_maxNumbOfEventInQueue);
    c.Method("get_resumeTimeoutInMillSeconds", &TestSessionConfig::get_resumeTimeoutInMillSeconds);
    c.Method("get_dispatcherWaitTimeInSeconds", &TestSessionConfig::get_dispatcherWaitTimeInSeconds);
    c.Method("get_debugDevice", &TestSessionConfig::get_debugDevice);
    // The one setter registered here; the other settings can be changed only through the public
    // C++ members.
    c.Method("set_debugDevice", &TestSessionConfig::set_debugDevice);
}
