#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/VideoPlayer.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/UIKit/MainQueue.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Classes/VideoTestSupport.h"

namespace
{
// Keeps the callbacks in one list so that a test can check their order and number as well as their
// presence.
struct RecordingDelegate : VideoPlayerDelegate
{
    void onPlayerReady() override { calls.push_back("ready"); }
    void onPlayerDidFinishPlayingVideo() override { calls.push_back("finished"); }
    std::vector<std::string> calls;
};

class VideoPlayerTest : public QuarnTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        VideoPlaybackReset();
        CVStandInReset();
        AudioRouteWasChanged = false;
        Launch(apiOpenGLES3, true);
        InitGraphics();
        EAGLContext::SetCurrentContext(QuarnGetMainScreenContextGLES());
        player.delegate = &delegate;
    }
    void TearDown() override
    {
        // Unloading comes before draining, so blocks still queued run while the player and the
        // delegate exist and do not spill into the next test.
        player.unloadPlayer();
        Drain();
        VideoPlaybackReset();
        ShellFixture::TearDown();
    }
    // Keeps going until a pass runs nothing, because a block may queue another one.
    static void Drain()
    {
        while (RunMainQueueOnce() > 0)
        {
        }
    }
    // A file movie of frames at 0.0, 0.5, 1.0 and 1.5 seconds, 2 seconds long; frame i's first
    // pixel has blue = i.
    std::string Movie(const std::string& name = "file:///movie.mov")
    {
        auto asset = std::make_shared<AVAsset>();
        asset->url = name;
        for (int i = 0; i < 4; ++i)
            asset->frames.push_back({CMTimeMake(i, 2), 2, 2});
        asset->duration = CMTimeMake(2, 1);
        asset->naturalWidth = 2;
        asset->naturalHeight = 2;
        VideoPlaybackRegisterAsset(asset);
        return name;
    }
    // The blue of the texture's first pixel: the index of the frame it shows.
    static int FrameIndex(QuarnTextureHandle texture)
    {
        // No texture gives -1, which keeps it distinct from frame 0, whose blue is 0. Index 2 is
        // the third byte of the first pixel.
        return texture == 0 ? -1 : QuarnTest::ReadTexture(unsigned(texture), 2, 2)[2];
    }
    void LoadReady(const std::string& url)
    {
        // A failed assertion leaves only this helper, so the calling test carries on to its own
        // checks.
        ASSERT_TRUE(player.loadVideo(url));
        Drain();
        ASSERT_TRUE(player.readyToPlay());
    }

    VideoPlayer player;
    RecordingDelegate delegate;
};

TEST_F(VideoPlayerTest, LoadingBecomesReadyOnTheMainQueueWithSizeAndDuration)
{
    EXPECT_FALSE(player.loadVideo("")) << "no asset for an empty URL";
    // Success here means only that loading has begun. Until the queue is drained the player gives
    // a duration of 0 and refuses to play.
    ASSERT_TRUE(player.loadVideo(Movie()));
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_EQ(player.durationSeconds(), 0.0f) << "not ready yet";
    EXPECT_FALSE(player.playToTexture()) << "playing before ready";
    Drain();
    EXPECT_TRUE(player.readyToPlay());
    EXPECT_THAT(delegate.calls, ::testing::ElementsAre("ready"));
    EXPECT_EQ(player.durationSeconds(), 2.0f);
    EXPECT_EQ(player.videoWidth(), 2.0f);
    EXPECT_EQ(player.Player()->allowsExternalPlayback, false);
}

TEST_F(VideoPlayerTest, AnAssetThatCannotPlayIsReportedAndLeavesThePlayerNotReady)
{
    struct Case
    {
        const char* failingKey;
        bool playable, itemFails;
        const char* printed;
    };
    // The rows fail at different stages: loading a key, the asset's playable flag, and the item
    // itself. loadVideo still returns true for each of them, and the failure shows only in the
    // printed text and in a player that never becomes ready.
    for (const Case& c : {Case{"tracks", true, false, "[prepareAsset]Error: Cannot load \"tracks\"\n"},
                          Case{"", false, false, "[prepareAsset]Error: Item cannot be played\n"},
                          Case{"", true, true, "[prepareAsset]Error: The item failed to load\n"}})
    {
        auto asset = std::make_shared<AVAsset>();
        asset->url = "file:///broken.mov";
        asset->failingKey = c.failingKey;
        asset->playable = c.playable;
        asset->itemFails = c.itemFails;
        VideoPlaybackRegisterAsset(asset);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(player.loadVideo(asset->url));
        Drain();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_FALSE(player.readyToPlay()) << c.printed;
        EXPECT_TRUE(delegate.calls.empty()) << c.printed;
        player.unloadPlayer();
    }
}

TEST_F(VideoPlayerTest, TheTextureIsTheFirstFrameLaterThanThePlayersTime)
{
    LoadReady(Movie());
    ASSERT_TRUE(player.playToTexture());
    EXPECT_TRUE(player.isPlaying());

    // Time 0 equals the starting time: no frame yet.
    EXPECT_EQ(player.curFrameTexture(), 0);
    struct Step
    {
        double advance;
        int frame;
    };
    // 0.25 s: frame 1 (0.5 s) is the first later one; kept until the time passes 0.5 s.
    for (const Step& step : {Step{0.25, 1}, Step{0.2, 1}, Step{0.1, 2}, Step{0.6, 3}})
    {
        // The steps add up to 0.25, 0.45, 0.55 and 1.15 s. At 0.45 the frame at 0.5 is still the
        // first later one, so frame 1 stays. At 0.55 it is the one at 1.0, and at 1.15 the one at
        // 1.5.
        VideoPlaybackAdvance(step.advance);
        EXPECT_EQ(FrameIndex(player.curFrameTexture()), step.frame) << CMTimeGetSeconds(player.Player()->CurrentTime());
    }
    // Out of frames: the sampling state goes and nothing comes after.
    VideoPlaybackAdvance(0.4);
    // The time is now 1.55 s, past the last frame at 1.5 but short of the 2 s duration. The next
    // advance reaches 2.05 s, which brings the "finished" callback. The cache is released once
    // although the texture is asked for twice.
    EXPECT_EQ(player.curFrameTexture(), 0);
    VideoPlaybackAdvance(0.5);
    EXPECT_EQ(player.curFrameTexture(), 0);
    EXPECT_EQ(CVStandInGetCounters().cachesReleased, 1);
    EXPECT_THAT(delegate.calls, ::testing::ElementsAre("ready", "finished"));
}

TEST_F(VideoPlayerTest, ABackwardSeekShowsTheFrameOfTheNewTime)
{
    LoadReady(Movie());
    ASSERT_TRUE(player.playToTexture());
    VideoPlaybackAdvance(1.2);
    // At 1.2 s the first later frame is the one at 1.5 s. After the seek to 0 and a step of 0.1 s
    // it is the one at 0.5 s, which lies behind what was already read.
    EXPECT_EQ(FrameIndex(player.curFrameTexture()), 3);
    player.seekTo(0.7f);
    EXPECT_EQ(CMTimeGetSeconds(player.Player()->CurrentTime()), 0.0) << "seekTo goes to whole seconds";
    VideoPlaybackAdvance(0.1);
    EXPECT_EQ(FrameIndex(player.curFrameTexture()), 1);
}

TEST_F(VideoPlayerTest, ARemoteURLHasNoTextures)
{
    auto remote = std::make_shared<AVAsset>();
    remote->url = "http://127.0.0.1/movie.mov";
    remote->duration = CMTimeMake(2, 1);
    VideoPlaybackRegisterAsset(remote);
    LoadReady(remote->url);
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(remote->url));
    testing::internal::CaptureStdout();
    // Playing still succeeds for a remote movie. Only the texture side is missing, so the message
    // is printed and the handle stays 0 as time moves on.
    EXPECT_TRUE(player.playToTexture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: non-file url. no video to texture.\n");
    VideoPlaybackAdvance(0.5);
    EXPECT_EQ(player.curFrameTexture(), 0);
}

TEST_F(VideoPlayerTest, ASecondLoadReplacesTheItem)
{
    LoadReady(Movie());
    // The raw pointers are kept only to compare identity after the second load: the item must
    // differ and the platform player must be the same.
    AVPlayerItem* first = player.PlayerItem();
    AVPlayer* platformPlayer = player.Player();
    ASSERT_TRUE(player.loadVideo(Movie("file:///other.mov")));
    Drain();
    EXPECT_NE(player.PlayerItem(), first);
    EXPECT_EQ(player.Player(), platformPlayer) << "the player stays";
    EXPECT_EQ(platformPlayer->currentItem.get(), player.PlayerItem());
    EXPECT_EQ(player.PlayerItem()->asset->url, "file:///other.mov");
}

TEST_F(VideoPlayerTest, AnAudioRouteChangeRestartsAPausedPlayerOnce)
{
    LoadReady(Movie());
    ASSERT_TRUE(player.playToTexture());
    VideoPlaybackAdvance(0.25);
    player.curFrameTexture();
    player.pause();
    VideoPlaybackRaiseRouteChange();
    EXPECT_TRUE(AudioRouteWasChanged);
    // The poll after the route change is where the paused player is seen playing again. The second
    // pause and poll show that one change causes one restart and does not override later pauses.
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying()) << "restarted";
    player.pause();
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying()) << "a later pause stays";
}

TEST_F(VideoPlayerTest, VolumeNeedsAReadyPlayerAndUnloadReturnsToTheStart)
{
    EXPECT_FALSE(player.setAudioVolume(0.5f));
    LoadReady(Movie());
    EXPECT_TRUE(player.setAudioVolume(0.5f));
    EXPECT_THAT(player.PlayerItem()->audioMixVolumes, ::testing::ElementsAre(0.5f));
    // After unloading, the queries must answer as they did before any load: not ready, no platform
    // player, duration 0 and no texture.
    player.unloadPlayer();
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_EQ(player.Player(), nullptr);
    EXPECT_EQ(player.durationSeconds(), 0.0f);
    EXPECT_EQ(player.curFrameTexture(), 0);
}
} // namespace
