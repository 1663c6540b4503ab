// The writes of the interrupted-write scenario, in order: shared by the child that runs it and the
// test that checks what each kill left.
#pragma once

namespace AnalyticsTests
{
enum class ScenarioStore
{
    Values, // a key of the session values (item "values" of the root store); `text` is its value
    Root,
    Sub,
};

struct ScenarioWrite
{
    ScenarioStore store;
    const char* name;
    const char* text;
    bool asLines;
};

inline constexpr const char* kScenarioSubStore = "123";

inline constexpr ScenarioWrite kInterruptedWriteScenario[] = {
    {ScenarioStore::Values, "a", "first value", false},
    {ScenarioStore::Root, "config", "{\"first\":1}", false},
    {ScenarioStore::Sub, "e123", "event 1\nevent 2", true},
    {ScenarioStore::Values, "a", "second value", false},
    {ScenarioStore::Root, "config", "{\"second\":2, \"longer\":\"text\"}", false},
    {ScenarioStore::Sub, "e123", "event 1\nevent 2\nevent 3", true},
    {ScenarioStore::Sub, "s123", "{\"session\":123}", false},
    {ScenarioStore::Values, "b", "another key", false},
};
} // namespace AnalyticsTests
