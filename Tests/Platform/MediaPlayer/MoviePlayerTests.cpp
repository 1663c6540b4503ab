/*
 * Exercises a movie player controller through its view controller: it starts stopped, follows Play
 * and Pause, and keeps its background colour. The finish and exit notifications are posted with
 * the player as sender, so an observer registered for one player does not hear another.
 */
#include <gtest/gtest.h>

#include "Platform/MediaPlayer/MoviePlayer.h"
#include "Platform/UIKit/NotificationCenter.h"

namespace
{
TEST(MPMoviePlayerController, KeepsItsSettingsAndStatePostsFinishAndExitWithItselfAsSender)
{
    MPMoviePlayerViewController none("");
    EXPECT_EQ(none.MoviePlayer(), nullptr) << "no URL, no player";

    MPMoviePlayerViewController controller("file:///a.mp4");
    MPMoviePlayerController* player = controller.MoviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->PlaybackState(), MPMoviePlaybackStateStopped);
    player->Play();
    EXPECT_EQ(player->PlaybackState(), MPMoviePlaybackStatePlaying);
    player->Pause();
    EXPECT_EQ(player->PlaybackState(), MPMoviePlaybackStatePaused);
    const float colour[4] = {0.5f, 0.25f, 0, 1};
    player->SetBackgroundColor(colour);
    EXPECT_EQ(player->BackgroundColor()[1], 0.25f);

    int finished = 0, exited = 0;
    MPMoviePlayerViewController other("file:///b.mp4");
    NSNotificationCenter& centre = NSNotificationCenter::DefaultCenter();
    // Passing player limits the observer to that sender, so other's finish leaves the counter at
    // 0. The counter's address is the key RemoveObserver takes.
    centre.AddObserver(&finished, MPMoviePlayerPlaybackDidFinishNotification, player, [&](const NSNotification&) { ++finished; });
    centre.AddObserver(&exited, MPMoviePlayerDidExitFullscreenNotification, player, [&](const NSNotification&) { ++exited; });
    other.MoviePlayer()->RaisePlaybackDidFinish();
    player->RaisePlaybackDidFinish();
    player->RaiseDidExitFullscreen();
    EXPECT_EQ(finished, 1) << "only the observed player's";
    EXPECT_EQ(exited, 1);
    // The lambdas hold references to locals and the default centre is shared, so both must be
    // removed before the test returns.
    centre.RemoveObserver(&finished);
    centre.RemoveObserver(&exited);
}
} // namespace
