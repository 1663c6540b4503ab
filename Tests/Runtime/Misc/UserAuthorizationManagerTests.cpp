// The user-authorization manager: answers grant only the rights asked for, and every request ends
// with its operation done and the manager's reference given back.

#include <gtest/gtest.h>

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/UserAuthorizationManager.h"

namespace
{
TEST(UserAuthorizationManagerTest, AnAnswerGrantsOnlyWhatWasAskedAndAlwaysEndsTheRequest)
{
    // The rights after a yes are the old ones joined with those asked for: holding the microphone
    // and asking for the webcam gives both, kUserAuthorizationAll. After a no the old rights stay
    // as they were.
    const struct
    {
        uint32_t granted;
        uint32_t asked;
        bool reply;
        uint32_t grantedAfter;
    } cases[] = {
        {0, kUserAuthorizationWebCam, true, kUserAuthorizationWebCam},
        {kUserAuthorizationMicrophone, kUserAuthorizationWebCam, true, kUserAuthorizationAll},
        {0, kUserAuthorizationAll, false, 0},
        {kUserAuthorizationMicrophone, kUserAuthorizationWebCam, false, kUserAuthorizationMicrophone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.granted << " asked " << c.asked << " reply " << c.reply);
        UserAuthorizationManager manager(c.granted);
        AsyncOperation* operation = manager.RequestUserAuthorization(c.asked);
        EXPECT_EQ(manager.GetAuthorizationRequestMode(), c.asked);
        // Asking changes only the pending request; the granted rights must not move before the
        // answer.
        EXPECT_EQ(manager.GetAuthorizationMode(), c.granted);
        EXPECT_FALSE(operation->IsDone());
        manager.ReplyToUserAuthorizationRequest(c.reply, true);
        EXPECT_EQ(manager.GetAuthorizationMode(), c.grantedAfter);
        EXPECT_EQ(manager.GetAuthorizationRequestMode(), 0u);
        EXPECT_TRUE(operation->IsDone());
        // While the request is pending, the manager and the caller both hold a reference. The one
        // left is the caller's, and it must be read before the Release below gives that up.
        EXPECT_EQ(operation->GetReferenceCount(), 1) << "the manager gave its reference back";
        operation->Release();
        manager.ReplyToUserAuthorizationRequest(true, false);
        EXPECT_EQ(manager.GetAuthorizationMode(), c.grantedAfter) << "an answer with nothing pending changes nothing";
    }

    // A new request while one is pending: the first ends unanswered, nothing granted for it.
    UserAuthorizationManager manager(0);
    AsyncOperation* first = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
    // The newer request replaces the pending one. The first operation still ends as done, so code
    // waiting on it is not stuck, but the webcam is not granted.
    AsyncOperation* second = manager.RequestUserAuthorization(kUserAuthorizationMicrophone);
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(second->IsDone());
    EXPECT_EQ(manager.GetAuthorizationMode(), 0u);
    EXPECT_EQ(manager.GetAuthorizationRequestMode(), uint32_t(kUserAuthorizationMicrophone));
    first->Release();
    manager.ReplyToUserAuthorizationRequest(true, false);
    // The yes applies to the second request alone, so the webcam asked for first stays out.
    EXPECT_EQ(manager.GetAuthorizationMode(), uint32_t(kUserAuthorizationMicrophone));
    second->Release();
}
} // namespace
