/*
 * Drives the movie context and the web view over a key window and a root view controller, with the
 * pause state kept in two counters here. A movie pauses the player at once but presents its
 * controller only when the main queue runs, so most tests go through Play, which starts the movie
 * and runs one pass. Ending a movie, by whatever path, has to take down the modal controller and
 * the cancel view, and the tests then read the pause state to see whether the player was resumed.
 * TearDown stops a movie that is still playing and empties the queue before the window goes.
 */
#include <gtest/gtest.h>

#include "Classes/UI/QuarnVideoViewController.h"
#include "Platform/MediaPlayer/MoviePlayer.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Window.h"
#include "PlatformDependent/iPhonePlayer/WebViewController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMovie.h"
#include "Tests/PlatformDependent/iPhonePlayer/PlatformInputFixture.h"

// The player's pause state, as the player keeps it (the player itself is not linked here).
namespace
{
// In these tests 0 stands for a running player and 2 for a paused one. Both counters outlive a
// single test, so SetUp sets them back to 0.
int s_PlayerPause = 0;
int s_PauseChanges = 0;
} // namespace

// This and GetPlayerPause stand outside the unnamed namespace because the platform code linked
// into the program has to find them by name.
void SetPlayerPause(int state)
{
    // Only a real change counts: setting 2 twice in a row adds one. A test can thus tell "nothing
    // happened" from "set to the same value".
    if (state != s_PlayerPause)
        ++s_PauseChanges;
    s_PlayerPause = state;
}

int GetPlayerPause()
{
    return s_PlayerPause;
}

namespace
{
const float kRed[4] = {1, 0, 0, 1};

class Movie : public PlatformInputFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because it installs the application controller, whose root
        // controller presents the movies.
        PlatformInputFixture::SetUp();
        s_PlayerPause = 0;
        s_PauseChanges = 0;
        m_Window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
        m_Window->MakeKeyAndVisible();
        // The application object is shared by the whole program; URLs left from another test would
        // upset the count of exactly one in the OpenURL test.
        UIApplication::SharedApplication().ClearOpenedURLs();
    }
    void TearDown() override
    {
        QuarnStopVideoIfPlaying();
        // A block may queue another one, so passes are run until one has nothing left to do. This
        // comes before the window is released, so that no late block runs without it.
        while (RunMainQueueOnce() > 0)
        {
        }
        m_Window.reset();
        PlatformInputFixture::TearDown();
    }
    // Starts a movie and lets the main run loop start it.
    std::shared_ptr<MoviePlayerContext> Play(bool cancelOnTouch, const std::string& url = "file:///intro.mp4")
    {
        // The call itself only queues the start, and the pass below carries it out. The returned
        // pointer keeps the context alive after the movie ends, which lets tests inspect its
        // cleared members.
        std::shared_ptr<MoviePlayerContext> movie = MoviePlayerContext::InitAndPlay(url, kRed, 2, 1, cancelOnTouch);
        RunMainQueueOnce();
        return movie;
    }
    UIViewController* Root() const { return m_App._rootController.get(); }

    std::shared_ptr<UIWindow> m_Window;
};

TEST_F(Movie, StartsPausedPresentsTheControllerAndResumesWhenPlaybackFinishes)
{
    QuarnStopVideoIfPlaying();
    EXPECT_FALSE(MoviePlayerContext::isPlaying()) << "no movie: nothing happens";
    EXPECT_EQ(s_PauseChanges, 0);

    // The inner block drops the only strong reference the test holds. That lock() still succeeds
    // after the pass proves that the context is kept alive by the platform side and not by its
    // caller.
    std::weak_ptr<MoviePlayerContext> weak;
    {
        std::shared_ptr<MoviePlayerContext> movie = MoviePlayerContext::InitAndPlay("file:///intro.mp4", kRed, 2, 1, false);
        weak = movie;
        EXPECT_TRUE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), movie.get());
        // The pause is in force before the movie is presented, so the player does not run on
        // during the wait for the next pass.
        EXPECT_EQ(GetPlayerPause(), 2);
        EXPECT_EQ(Root()->ModalViewController(), nullptr) << "started from the next run-loop pass";
    }
    RunMainQueueOnce();
    std::shared_ptr<MoviePlayerContext> movie = weak.lock();
    ASSERT_NE(movie, nullptr) << "the current context is kept alive";
    ASSERT_NE(movie->moviePlayer, nullptr);
    EXPECT_EQ(Root()->ModalViewController(), movie->movieController.get());
    EXPECT_EQ(movie->moviePlayer->ContentURL(), "file:///intro.mp4");
    EXPECT_EQ(movie->moviePlayer->ControlStyle(), 2);
    EXPECT_EQ(movie->moviePlayer->ScalingMode(), 1);
    EXPECT_EQ(movie->moviePlayer->BackgroundColor()[0], 1.0f);

    // A plain pointer, good only while the movie lasts: the finish raised below clears
    // movieController, and nothing uses the pointer after that.
    MPMoviePlayerController* player = movie->moviePlayer;
    // Without this pause the player would already be in the playing state and the check after the
    // route change would prove nothing.
    player->Pause();
    NSNotificationCenter::DefaultCenter().Post(AVAudioSessionRouteChangeNotification);
    EXPECT_EQ(player->PlaybackState(), MPMoviePlaybackStatePlaying) << "a route change plays again";

    // Hidden on purpose, so that the check for a shown bar at the end can only pass if finishing
    // the movie sets the bar again.
    UIApplication::SharedApplication().SetStatusBarHidden(true);
    player->RaisePlaybackDidFinish();
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    EXPECT_EQ(Root()->ModalViewController(), nullptr);
    EXPECT_EQ(movie->movieController, nullptr);
    // An observer left behind would be called for the next movie's notification with a context
    // that has already ended.
    EXPECT_EQ(NSNotificationCenter::DefaultCenter().ObserverCount(MPMoviePlayerPlaybackDidFinishNotification), 0u);
    EXPECT_EQ(GetPlayerPause(), 0) << "the movie paused the player, so its end resumes it";
    EXPECT_FALSE(UIApplication::SharedApplication().IsStatusBarHidden()) << "the bundle's setting (absent: shown)";

    // A second finish only clears the flags.
    SetPlayerPause(2);
    // The pause was set by hand just before. If this second finish resumed the player again, the
    // value would drop from 2 to 0 and undo a pause that is not the movie's own.
    movie->finish();
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(GetPlayerPause(), 2);
}

TEST_F(Movie, ThePlayerStaysPausedWhenSomethingElsePausedIt)
{
    const struct
    {
        const char* name;
        // Third row traced: the state starts at 0, the movie sets 2, the resigning application
        // sets 2 again, and stopping the movie must leave that 2 alone. In the first row nobody
        // else pauses, so the end brings back 0.
        int pauseBefore;
        bool resign; // the application resigns: it pauses the player, then stops the movie
        int pauseAfter;
    } cases[] = {
        {"leaving full screen ends the movie and resumes", 0, false, 0},
        {"the player was already paused", 2, false, 2},
        {"the application went inactive", 0, true, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row needs its own start value, since the second one leaves 2 behind and the third
        // begins from 0.
        s_PlayerPause = c.pauseBefore;
        std::shared_ptr<MoviePlayerContext> movie = Play(false);
        ASSERT_NE(movie->moviePlayer, nullptr);
        if (c.resign)
        {
            SetPlayerPause(2);
            QuarnStopVideoIfPlaying();
        }
        else
            movie->moviePlayer->RaiseDidExitFullscreen();
        EXPECT_FALSE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(Root()->ModalViewController(), nullptr);
        EXPECT_EQ(GetPlayerPause(), c.pauseAfter);
    }
}

TEST_F(Movie, TouchingTheCancelViewStopsTheMovie)
{
    std::shared_ptr<MoviePlayerContext> movie = Play(true);
    ASSERT_NE(movie->auxView, nullptr);
    // A shared pointer here would keep the view alive through its own touch handler, and the test
    // would no longer cover a view that is released while it handles the touch.
    CancelMovieView* cancel = movie->auxView.get(); // held only by the window and the movie
    EXPECT_EQ(cancel->Superview(), m_Window.get());
    EXPECT_EQ(cancel->Bounds().size, m_Window->Bounds().size);
    EXPECT_EQ(cancel->moviePlayerContext, movie.get());

    // From here on the cancel pointer must not be used; the checks go through the window and the
    // movie instead.
    cancel->TouchesEnded(nullptr, nullptr); // the view goes away with the movie it stops
    EXPECT_TRUE(m_Window->Subviews().empty());
    EXPECT_EQ(movie->auxView, nullptr);
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(Root()->ModalViewController(), nullptr);
    EXPECT_EQ(GetPlayerPause(), 0);
}

TEST_F(Movie, AMovieThatCannotStartEndsAtOnce)
{
    // The empty URL is noticed only when the queued start runs. By then the player is already
    // paused, so the failing path has to undo the pause as a normal end does.
    std::shared_ptr<MoviePlayerContext> movie = Play(true, "");
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    EXPECT_EQ(Root()->ModalViewController(), nullptr);
    EXPECT_EQ(GetPlayerPause(), 0) << "the player is not left paused";
}

TEST_F(Movie, OpenURLHandsTheURLToTheSystemAndLaunchesNothing)
{
    OpenURL("https://example.invalid/page?a=1&b=2");
    ASSERT_EQ(UIApplication::SharedApplication().OpenedURLs().size(), 1u);
    EXPECT_EQ(UIApplication::SharedApplication().OpenedURLs()[0], "https://example.invalid/page?a=1&b=2");
}

TEST_F(Movie, TheWebViewShowsThePageAnEscapedErrorAndResumesOnClose)
{
    // Paused and with the bar hidden beforehand, so that showing the bar on load, hiding it again
    // on close and resuming the player are all visible changes.
    s_PlayerPause = 2;
    UIApplication::SharedApplication().SetStatusBarHidden(true);
    WebViewController web;
    web.load("https://example.invalid/help");
    EXPECT_EQ(web.m_webView->Superview(), m_Window.get());
    EXPECT_EQ(web.m_closeButton->Superview(), m_Window.get());
    // The page starts 16 points down and is 432 high, so the button begins at 16 + 432 = 448 and
    // ends at 480. The window is 568 high, so the layout does not stretch to fill it.
    EXPECT_EQ(web.m_webView->Frame(), CGRectMake(0, 16, 320, 432));
    EXPECT_EQ(web.m_closeButton->Frame(), CGRectMake(0, 448, 320, 32));
    EXPECT_EQ(web.m_closeButton->Title(), "Close");
    EXPECT_TRUE(web.m_webView->ScalesPageToFit());
    EXPECT_FALSE(UIApplication::SharedApplication().IsStatusBarHidden());
    ASSERT_EQ(web.m_webView->Requests().size(), 1u);
    EXPECT_EQ(web.m_webView->Requests()[0], "https://example.invalid/help");

    web.m_webView->RaiseDidStartLoad();
    web.m_webView->RaiseDidFailLoad("<script>alert('x')</script> & \"more\"");
    ASSERT_EQ(web.m_webView->HTMLStrings().size(), 1u);
    // All five special characters of the message are replaced. The ampersands of the entities
    // themselves stay single, which holds only if the text is escaped in one pass or the ampersand
    // goes first; otherwise "<" would end up as "&amp;lt;".
    EXPECT_EQ(web.m_webView->HTMLStrings()[0],
              "<html><center><font size=+5 color='red'>An error occurred:<br>"
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;</font></center></html>");

    web.m_closeButton->SendTouchUpInside();
    EXPECT_EQ(web.m_webView->Superview(), nullptr);
    EXPECT_EQ(web.m_closeButton->Superview(), nullptr);
    EXPECT_TRUE(UIApplication::SharedApplication().IsStatusBarHidden());
    EXPECT_EQ(GetPlayerPause(), 0);
}
} // namespace
