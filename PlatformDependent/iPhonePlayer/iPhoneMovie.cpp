#include "PlatformDependent/iPhonePlayer/iPhoneMovie.h"

#include "Classes/QuarnAppController.h"
#include "Classes/UI/QuarnVideoViewController.h"
#include "Platform/MediaPlayer/MoviePlayer.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
bool sPlaying = false;
std::shared_ptr<MoviePlayerContext> sCurrent;
} // namespace

// Stopping releases this view: nothing of it is touched afterwards.
void CancelMovieView::TouchesEnded(const UITouchSet*, const UIEvent*)
{
    MoviePlayerContext* context = moviePlayerContext;
    RemoveFromSuperview();
    if (context)
        context->stop();
}

std::shared_ptr<MoviePlayerContext> MoviePlayerContext::InitAndPlay(const std::string& contentURL, const float color[4], int controlMode,
                                                                    int scaling, bool cancel)
{
    std::shared_ptr<MoviePlayerContext> context(new MoviePlayerContext());
    sPlaying = true;
    sCurrent = context;
    context->m_PausedPlayer = GetPlayerPause() == 0;
    SetPlayerPause(2);
    for (int i = 0; i < 4; ++i)
        context->backgroundColor[i] = color[i];
    context->movieControlMode = controlMode;
    context->scalingMode = scaling;
    context->cancelOnTouch = cancel;
    std::weak_ptr<MoviePlayerContext> weak = context;
    DispatchAsyncMain([weak, contentURL] {
        if (std::shared_ptr<MoviePlayerContext> c = weak.lock())
            c->actuallyStartTheMovie(contentURL);
    });
    return context;
}

MoviePlayerContext::~MoviePlayerContext()
{
    if (movieController)
        finish();
}

bool MoviePlayerContext::isPlaying()
{
    return sPlaying;
}

MoviePlayerContext* MoviePlayerContext::currentPlayingContext()
{
    return sCurrent.get();
}

void MoviePlayerContext::actuallyStartTheMovie(const std::string& contentURL)
{
    QuarnVideoViewController::Initialize();
    movieController = std::make_shared<QuarnVideoViewController>(contentURL);
    moviePlayer = movieController->MoviePlayer();
    if (moviePlayer == nullptr)
    {
        // Nothing can play: end here so the flags clear and the player resumes.
        finish();
        return;
    }
    moviePlayer->SetBackgroundColor(backgroundColor);
    moviePlayer->SetControlStyle(movieControlMode);
    moviePlayer->SetScalingMode(scalingMode);

    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.AddObserver(this, MPMoviePlayerPlaybackDidFinishNotification, moviePlayer, [this](const NSNotification&) { moviePlayBackDidFinish(); });
    center.AddObserver(this, MPMoviePlayerDidExitFullscreenNotification, moviePlayer, [this](const NSNotification&) { moviePlayBackDidFinish(); });
    center.AddObserver(this, AVAudioSessionRouteChangeNotification, nullptr, [this](const NSNotification&) { audioRouteChanged(); });

    if (UIViewController* root = QuarnGetGLViewController())
        root->PresentModalViewController(movieController, false);

    if (cancelOnTouch)
    {
        if (UIWindow* window = UIWindow::KeyWindow())
        {
            auxView = std::make_shared<CancelMovieView>(window->Bounds(), this, static_cast<float>(GetTimeSinceStartup()));
            window->AddSubview(auxView);
        }
    }
}

void MoviePlayerContext::audioRouteChanged()
{
    if (moviePlayer)
        moviePlayer->Play();
}

void MoviePlayerContext::finish()
{
    // Clearing the current context may release the last owner: keep this alive to the end.
    std::shared_ptr<MoviePlayerContext> keep;
    if (sCurrent.get() == this)
        keep = std::move(sCurrent);
    if (auxView)
    {
        auxView->moviePlayerContext = nullptr;
        auxView->RemoveFromSuperview();
        auxView.reset();
    }
    if (moviePlayer)
    {
        moviePlayer->Pause();
        moviePlayer->Stop();
        NSNotificationCenter::DefaultCenter().RemoveObserver(this);
        moviePlayer = nullptr;
    }
    if (movieController)
    {
        if (UIViewController* root = QuarnGetGLViewController(); root && root->ModalViewController() == movieController.get())
            root->DismissModalViewController(false);
        movieController.reset();
    }
    sPlaying = false;
    if (m_PausedPlayer && !m_PausedElsewhere && GetPlayerPause() == 2)
        SetPlayerPause(0);
    m_PausedPlayer = false;
}

void MoviePlayerContext::moviePlayBackDidFinish()
{
    finish();
    const PlistValue* hidden = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UIStatusBarHidden");
    UIApplication::SharedApplication().SetStatusBarHidden(hidden != nullptr && hidden->kind == PlistValue::kBoolean && hidden->boolean);
}

void MoviePlayerContext::StopPausedElsewhere()
{
    m_PausedElsewhere = true;
    stop();
}

void QuarnStopVideoIfPlaying()
{
    if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext())
        context->StopPausedElsewhere();
}

void OpenURL(const std::string& url)
{
    UIApplication::SharedApplication().OpenURL(url);
}
