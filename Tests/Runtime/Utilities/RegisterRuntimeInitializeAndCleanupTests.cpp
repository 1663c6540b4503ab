#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tests/Support/RuntimeFixture.h"

namespace
{
// Reserved before any run time starts (the names fit the strings' own storage), so no block of
// it comes from a memory manager that a test stops again.
std::vector<std::string> s_Calls = [] {
    std::vector<std::string> calls;
    calls.reserve(64);
    return calls;
}();

#define RECORDING_PAIR(name) \
    void name##Init() { s_Calls.push_back("init " #name); } \
    void name##Cleanup() { s_Calls.push_back("cleanup " #name); }

RECORDING_PAIR(Late)
RECORDING_PAIR(EarlyA)
RECORDING_PAIR(EarlyB)
RECORDING_PAIR(Middle)
RECORDING_PAIR(EarlyC)
void InitOnly() { s_Calls.push_back("init only"); }
void CleanupOnly() { s_Calls.push_back("cleanup only"); }

// Registered out of order, three of them with equal order.
RegisterRuntimeInitializeAndCleanup s_Late(LateInit, LateCleanup, 5);
RegisterRuntimeInitializeAndCleanup s_EarlyA(EarlyAInit, EarlyACleanup, -3);
RegisterRuntimeInitializeAndCleanup s_Middle(MiddleInit, MiddleCleanup, 0);
RegisterRuntimeInitializeAndCleanup s_EarlyB(EarlyBInit, EarlyBCleanup, -3);
RegisterRuntimeInitializeAndCleanup s_InitOnly(InitOnly, nullptr, 2);
RegisterRuntimeInitializeAndCleanup s_EarlyC(EarlyCInit, EarlyCCleanup, -3);
RegisterRuntimeInitializeAndCleanup s_CleanupOnly(nullptr, CleanupOnly, 1);

std::vector<std::string> Phase(const char* prefix)
{
    std::vector<std::string> names;
    for (const std::string& call : s_Calls)
        if (call.rfind(prefix, 0) == 0)
            names.push_back(call.substr(call.find(' ') + 1));
    return names;
}
}

TEST(RegisterRuntimeInitializeAndCleanup, InitialisesByOrderAndCleansUpInExactReverse)
{
    s_Calls.clear();
    {
        ScopedRuntime runtime;
        EXPECT_GE(RegisterRuntimeInitializeAndCleanup::GetRegisteredCount(), 7);
    }
    std::vector<std::string> inits = Phase("init ");
    std::vector<std::string> cleanups = Phase("cleanup ");
    ASSERT_EQ(6u, inits.size());
    // The three entries of order -3 may come in any order, but before the rest.
    EXPECT_THAT(std::vector<std::string>(inits.begin(), inits.begin() + 3),
                testing::UnorderedElementsAre("EarlyA", "EarlyB", "EarlyC"));
    EXPECT_THAT(std::vector<std::string>(inits.begin() + 3, inits.end()), testing::ElementsAre("Middle", "only", "Late"));

    // Clean-ups mirror the initialisations exactly, equal orders included; the clean-up-only
    // entry (order 1) sits between Middle and the init-only entry.
    std::vector<std::string> expected = {"Late", "only", "Middle", inits[2], inits[1], inits[0]};
    EXPECT_EQ(expected, cleanups);
    EXPECT_EQ("cleanup Late", s_Calls[6]);
}

class RuntimeFixtureTest : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        // Other tests of the process may have started the run time before.
        s_Calls.clear();
        RuntimeFixture::SetUp();
    }
};

TEST_F(RuntimeFixtureTest, RunsInitialisationsBeforeTheTest)
{
    EXPECT_EQ(6u, Phase("init ").size());
    EXPECT_TRUE(Phase("cleanup ").empty());
}

TEST(RegisterRuntimeInitializeAndCleanup, ARegistrationPastTheTableEndsTheProcessInsteadOfWritingBeyondIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            for (int i = RegisterRuntimeInitializeAndCleanup::GetRegisteredCount();
                 i <= RegisterRuntimeInitializeAndCleanup::kMaxCallbacks; ++i)
            {
                RegisterRuntimeInitializeAndCleanup extra(nullptr, nullptr);
                (void)extra;
            }
        },
        "RegisterRuntimeInitializeAndCleanup: more than 40 registrations");
}
