// The native-dialog plug-in headless: open alerts, a press by title on the alert shown last that has
// it, its one delivery on the main queue, and the indicator.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/NativeDialogs/NativeDialogs.h"
#include "Platform/UIKit/MainQueue.h"

using ::testing::ElementsAre;

namespace
{
// A global, because the handler is a plain function that has no context argument to carry a list.
std::vector<std::string> gPressed;
void Record(const char* button)
{
    // Copies the title into a string, so the record does not depend on how long the caller's
    // pointer stays valid.
    gPressed.emplace_back(button);
}

class NativeDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nativedialogs::Reset();
        gPressed.clear();
    }
    void TearDown() override
    {
        // Runs what a test left queued before the reset, so that a late press is not delivered
        // into the next test.
        RunMainQueueOnce();
        nativedialogs::Reset();
    }
};

TEST_F(NativeDialogsTest, APressClosesTheLatestAlertWithThatButtonAndIsHeardOnceOnTheMainQueue)
{
    NativeDialogs_SetButtonPressedHandler(&Record);
    const char* first[] = {"Ok"};
    const char* second[] = {"Later", "Ok"};
    NativeDialogs_ShowAlert("One", "first", first, 1);
    // Both alerts have an "Ok", so the press below has two candidates and must pick the newer
    // alert.
    NativeDialogs_ShowAlert("Two", "second", second, 2);
    ASSERT_EQ(2U, nativedialogs::OpenAlerts().size());
    EXPECT_THAT(nativedialogs::OpenAlerts()[1].buttons, ElementsAre("Later", "Ok"));

    EXPECT_TRUE(nativedialogs::PressButton("Ok"));
    ASSERT_EQ(1U, nativedialogs::OpenAlerts().size());
    EXPECT_EQ("One", nativedialogs::OpenAlerts()[0].title) << "the alert shown last took the press";
    EXPECT_TRUE(gPressed.empty()) << "never inside the press";
    // The return value is the number of queued items that ran: one for the press, then zero, since
    // a delivery is not repeated.
    EXPECT_EQ(1, RunMainQueueOnce());
    EXPECT_THAT(gPressed, ElementsAre("Ok"));
    EXPECT_EQ(0, RunMainQueueOnce());

    EXPECT_FALSE(nativedialogs::PressButton("Later")) << "its alert is closed";
    EXPECT_TRUE(nativedialogs::PressButton("Ok"));
    RunMainQueueOnce();
    EXPECT_THAT(gPressed, ElementsAre("Ok", "Ok"));
    EXPECT_TRUE(nativedialogs::OpenAlerts().empty());
}

TEST_F(NativeDialogsTest, WithoutAHandlerAPressIsDroppedAndTheIndicatorKeepsItsState)
{
    const char* buttons[] = {"Ok"};
    // No handler is set in this test, so SetUp's reset must also forget one registered by an
    // earlier test.
    NativeDialogs_ShowAlert(nullptr, nullptr, buttons, 1);
    EXPECT_EQ("", nativedialogs::OpenAlerts()[0].title);
    // The press still succeeds without a handler; only the delivery is dropped.
    EXPECT_TRUE(nativedialogs::PressButton("Ok"));
    RunMainQueueOnce();
    EXPECT_TRUE(gPressed.empty());

    EXPECT_FALSE(nativedialogs::IsActivityIndicatorShown());
    NativeDialogs_ShowActivityIndicator();
    EXPECT_TRUE(nativedialogs::IsActivityIndicatorShown());
    NativeDialogs_HideActivityIndicator();
    EXPECT_FALSE(nativedialogs::IsActivityIndicatorShown());
}
} // namespace
