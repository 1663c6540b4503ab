#pragma once
// The platform's movie player: a player object with its control style, scaling mode and
// background colour, and the view controller that shows it full screen.
//
// Implements: the player's settings and playback state (play, pause, stop), the playback-did-
// finish and did-exit-full-screen notifications (tests raise them), the route-change
// notification name, the player view controller over the UIKit stand-in's controllers.
// Does not implement: decoding or showing any picture or sound: the player plays nothing.

#include <memory>
#include <string>
#include "Platform/UIKit/ViewController.h"

extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;
extern const char* const AVAudioSessionRouteChangeNotification;

enum MPMoviePlaybackState
{
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
    MPMoviePlaybackStatePaused = 2,
};

class MPMoviePlayerController
{
public:
    explicit MPMoviePlayerController(std::string contentURL) : m_ContentURL(std::move(contentURL)) {}

    const std::string& ContentURL() const { return m_ContentURL; }
    void Play() { m_State = MPMoviePlaybackStatePlaying; }
    void Pause() { m_State = MPMoviePlaybackStatePaused; }
    void Stop() { m_State = MPMoviePlaybackStateStopped; }
    int PlaybackState() const { return m_State; }

    int ControlStyle() const { return m_ControlStyle; }
    void SetControlStyle(int style) { m_ControlStyle = style; }
    int ScalingMode() const { return m_ScalingMode; }
    void SetScalingMode(int mode) { m_ScalingMode = mode; }
    // The background view's colour: red, green, blue, alpha.
    const float* BackgroundColor() const { return m_Background; }
    void SetBackgroundColor(const float rgba[4]);

    // Test hooks: the player reaching the end of the movie and leaving full screen post their
    // notifications with the player as object.
    void RaisePlaybackDidFinish();
    void RaiseDidExitFullscreen();

private:
    std::string m_ContentURL;
    int m_State = MPMoviePlaybackStateStopped;
    int m_ControlStyle = 0;
    int m_ScalingMode = 0;
    float m_Background[4] = {0, 0, 0, 1};
};

class MPMoviePlayerViewController : public UIViewController
{
public:
    // An empty URL makes no player.
    explicit MPMoviePlayerViewController(const std::string& contentURL);
    MPMoviePlayerController* MoviePlayer() const { return m_Player.get(); }

private:
    std::unique_ptr<MPMoviePlayerController> m_Player;
};
