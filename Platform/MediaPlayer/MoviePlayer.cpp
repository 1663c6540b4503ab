/*
 * Posts a movie player's finish and full-screen-exit notifications to the shared notification
 * centre with the player as their object, and creates the player that its view controller owns;
 * nothing is decoded or shown.
 */
#include "Platform/MediaPlayer/MoviePlayer.h"

#include "Platform/UIKit/NotificationCenter.h"

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

void MPMoviePlayerController::SetBackgroundColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        m_Background[i] = rgba[i];
}

void MPMoviePlayerController::RaisePlaybackDidFinish()
{
    NSNotificationCenter::DefaultCenter().Post(MPMoviePlayerPlaybackDidFinishNotification, this);
}

void MPMoviePlayerController::RaiseDidExitFullscreen()
{
    NSNotificationCenter::DefaultCenter().Post(MPMoviePlayerDidExitFullscreenNotification, this);
}

MPMoviePlayerViewController::MPMoviePlayerViewController(const std::string& contentURL)
{
    // For an empty URL m_Player stays null, so MoviePlayer() returns null and callers must allow
    // for it.
    if (!contentURL.empty())
        m_Player = std::make_unique<MPMoviePlayerController>(contentURL);
}
