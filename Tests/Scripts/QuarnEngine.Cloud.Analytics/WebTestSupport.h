// Web fixtures: a request maker that records what it was asked for and hands out scripted requests
// (TestWWW) that count their disposals, a recorder of what result callbacks received, and helpers to
// make header dictionaries; a platform that answers what the configuration asks, and a counting
// configuration listener.
#pragma once

#include <string>

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/PlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Rest.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Simulation.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/TestPlatform.h"

namespace AnalyticsTests
{
class DisposeCountingWWW final : public QuarnEngine::Cloud::Analytics::TestWWW
{
    OXBIND_CLASS(DisposeCountingWWW, TestWWW)
public:
    int disposals = 0;
    void Dispose() override { ++disposals; }
};

// One recorded newWWW call: "url|body|Name: value|Name: value"; body "<null>" or the bytes as text.
class RecordingWWWFactory final : public System::Object, public QuarnEngine::Cloud::Analytics::IWWWFactory
{
    OXBIND_CLASS(RecordingWWWFactory, System::Object)
public:
    Oxbind::Ref<Oxbind::List<System::String>> calls = Oxbind::New<Oxbind::List<System::String>>();
    Oxbind::Ref<Oxbind::List<DisposeCountingWWW>> made = Oxbind::New<Oxbind::List<DisposeCountingWWW>>();

    Oxbind::Ref<QuarnEngine::Cloud::Analytics::IWWW> newWWW(Oxbind::Ref<System::String> url, Oxbind::Ref<Oxbind::Array<uint8_t>> body,
                                                          Oxbind::Ref<QuarnEngine::Cloud::Analytics::HeaderDictionary> headers) override;
    std::string Call(int index) { return calls->get_Item(index)->ToUTF8(); }
};

// What each callback received: "status|error|body", and optionally fails after recording.
class ResponseRecorder final : public System::Object
{
    OXBIND_CLASS(ResponseRecorder, System::Object)
public:
    Oxbind::Ref<Oxbind::List<System::String>> received = Oxbind::New<Oxbind::List<System::String>>();
    bool failAfterRecording = false;
    // When set, "|" and that response header's value (GetHeader) end each record.
    Oxbind::Ref<System::String> alsoHeader;

    void Record(Oxbind::Ref<QuarnEngine::Cloud::Analytics::IWWW> response);
    Oxbind::Ref<QuarnEngine::Cloud::Analytics::RestParams::ResultCallback> Callback();
};

class CountingConfigListener final : public System::Object, public QuarnEngine::Cloud::Analytics::ISessionConfigListener
{
    OXBIND_CLASS(CountingConfigListener, System::Object)
public:
    int downloads = 0;
    void OnDownloadConfig() override { ++downloads; }
};

Oxbind::Ref<QuarnEngine::Cloud::Analytics::HeaderDictionary> Headers(std::initializer_list<std::pair<const char*, const char*>> entries);
} // namespace AnalyticsTests
