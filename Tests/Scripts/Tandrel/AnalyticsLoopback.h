#pragma once
// The real analytics client against a server on 127.0.0.1: the client's hosts name the server, which
// answers the project's configuration and every batch of events with an empty object. The server's
// threads live only between Serve and Stop: the fixture forks to write its data folder, and a thread
// starting or ending meanwhile can leave the child's allocator locked.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tests/Support/LoopbackHTTPServer.h"

class AnalyticsLoopback
{
public:
    // Before the scripts start: the client's native entries.
    static void RegisterNatives();
    // After the scripts start: the client's clock and time zone fixed, so batches are the same bytes.
    static void FixClock();
    // Web transfers go to the server, which answers "/<projectId>.json" and "/v1/events".
    void Serve(const std::string& projectId);
    // Before the scripts stop: the transfers and the client's hosts back to their defaults, the
    // server closed.
    void Stop();
    // After the scripts stop: the client's process-wide state.
    static void ResetProcessState();

    // Runs `frame` until `done` holds and no transfer is live; while one is under way the main
    // queue is waited for. False when 3000 frames were not enough.
    static bool RunUntil(const std::function<bool()>& done, const std::function<void()>& frame);
    // The "custom_params" object of every event of that name, in the order they arrived.
    std::vector<std::string> CustomParams(const std::string& eventName);

    // Between Serve and Stop.
    QuarnTest::LoopbackHTTPServer& Server() { return *m_Server; }

private:
    std::unique_ptr<QuarnTest::LoopbackHTTPServer> m_Server;
};
