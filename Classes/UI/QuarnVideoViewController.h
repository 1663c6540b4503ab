#pragma once
// The controller of full-screen movie playback: it follows rotations for the game view and keeps
// pinch zoom off the movie. The default orientation methods are its overrides. Resuming the
// player when the movie goes away is the movie's own finish (the engine's platform layer), which
// knows whether the player was paused by anything else meanwhile.

#include <string>
#include "Platform/MediaPlayer/MoviePlayer.h"

class QuarnVideoViewController : public MPMoviePlayerViewController
{
public:
    // Once per process before the first controller (the orientation methods are its overrides).
    static void Initialize() {}
    explicit QuarnVideoViewController(const std::string& contentURL) : MPMoviePlayerViewController(contentURL) {}

    unsigned SupportedInterfaceOrientations() override;
    bool ShouldAutorotate() override { return true; }
    bool ShouldAutorotateToInterfaceOrientation(int orientation) override;

    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int from) override;
    void TouchesBegan(const UITouchSet* touches, const UIEvent* event) override;
};
