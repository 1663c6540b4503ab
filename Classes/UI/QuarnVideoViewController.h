#pragma once
// The controller of full-screen movie playback: it follows rotations for the game view, keeps
// pinch zoom off the movie, and resumes the player when the movie goes away. Its base is the
// platform's movie-player controller, which arrives with the video player; until then a plain
// view controller. The default orientation methods are its overrides.

#include "Platform/UIKit/ViewController.h"

class QuarnVideoViewController : public UIViewController
{
public:
    unsigned SupportedInterfaceOrientations() override;
    bool ShouldAutorotate() override { return true; }
    bool ShouldAutorotateToInterfaceOrientation(int orientation) override;

    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int from) override;
    void TouchesBegan(const UITouchSet* touches, const UIEvent* event) override;
    void ViewDidDisappear(bool animated) override;
};
