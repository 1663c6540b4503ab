#pragma once
// The full-screen movie: one movie at a time over the shell's movie view controller, presented
// modally from the root view controller, optionally with a transparent view that cancels it when
// touched. Starting pauses the player; the movie's own end resumes it, unless the player was
// already paused when it started or something else paused it meanwhile (the application going
// inactive stops the movie through QuarnStopVideoIfPlaying after pausing the player itself).

#include <memory>
#include <string>

#include "Platform/UIKit/View.h"

class MPMoviePlayerController;
class QuarnVideoViewController;
class MoviePlayerContext;

// The player's pause state (0 running, 2 paused): the player's own functions.
void SetPlayerPause(int state);
int GetPlayerPause();

class CancelMovieView : public UIView
{
public:
    CancelMovieView(const CGRect& frame, MoviePlayerContext* context, float startTime)
        : UIView(frame), moviePlayerContext(context), movieStartTime(startTime) {}
    // A touch that ends on the view removes it and stops the movie.
    void TouchesEnded(const UITouchSet* touches, const UIEvent* event) override;

    MoviePlayerContext* moviePlayerContext; // not owned
    float movieStartTime; // seconds since startup when the view was added
};

class MoviePlayerContext : public std::enable_shared_from_this<MoviePlayerContext>
{
public:
    // initAndPlay: pauses the player, becomes the current context and starts the movie from the
    // main run loop's next pass. The context lives while it is current.
    static std::shared_ptr<MoviePlayerContext> InitAndPlay(const std::string& contentURL, const float backgroundColor[4], int movieControlMode,
                                                           int scalingMode, bool cancelOnTouch);
    ~MoviePlayerContext();

    static bool isPlaying();
    static MoviePlayerContext* currentPlayingContext();

    void stop() { finish(); }
    void finish();
    void moviePlayBackDidFinish();
    void audioRouteChanged();
    void moviePreloadDidFinish() {}
    // Stops without resuming the player (it was paused by someone else).
    void StopPausedElsewhere();

    std::shared_ptr<QuarnVideoViewController> movieController;
    MPMoviePlayerController* moviePlayer = nullptr;
    std::shared_ptr<CancelMovieView> auxView;
    float backgroundColor[4] = {0, 0, 0, 1};
    int movieControlMode = 0;
    int scalingMode = 0;
    bool cancelOnTouch = false;

private:
    MoviePlayerContext() = default;
    void actuallyStartTheMovie(const std::string& contentURL);

    bool m_PausedPlayer = false; // the start paused a running player
    bool m_PausedElsewhere = false;
};

extern "C" void QuarnStopVideoIfPlaying();
// Hands the URL to the system (the stand-in records it and opens nothing).
void OpenURL(const std::string& url);
