/*
 * Fetches the cross-promotion feed on a worker thread, has ChooseRecord pick a record, downloads
 * its picture and builds the interstitial's views on the main queue. Create and CreateAd start
 * that path; the answer travels in a shared Fetched to Deliver, which stores the record and calls
 * Build. HasAd takes a shorter path through DisplaySite, which downloads only the picture of the
 * record already held and calls Build again. Both paths raise s_Pending before the worker starts
 * and lower it in the main-queue block, so the count falls only while the main queue runs.
 */
#include "Libraries/Interstitiel/Interstitiel.h"

#include <atomic>
#include <cmath>
#include <list>
#include <mutex>
#include <thread>

#include "Libraries/AdWebViewController/AdWebViewController.h"
#include "Libraries/AdsViewController/AdsViewController.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ViewAnimation.h"
#include "Platform/URLConnection/URLConnection.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Utilities/PlatformInfo.h"

#ifndef QUARN_CROSS_PROMOTION_SERVER
#define QUARN_CROSS_PROMOTION_SERVER ""
#endif

namespace
{
// Guards the string behind Server(), which returns a bare reference: take this lock before calling
// it and copy the value out before letting go.
std::mutex s_ServerLock;
std::string& Server()
{
    static std::string server = QUARN_CROSS_PROMOTION_SERVER;
    return server;
}

std::atomic<int> s_Pending{0};

// Workers started per request. A finished one is joined when the next starts, the rest at exit,
// so no thread outlives the process's statics.
class Workers
{
public:
    // Destroying a std::thread that is still joinable ends the process, so each remaining worker
    // is joined, which waits for a request still under way.
    ~Workers()
    {
        for (Worker& w : m_Workers)
            w.thread.join();
    }
    // Finished workers are cleared out only here, so their entries stay in the list until another
    // request starts.
    void Start(std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (auto it = m_Workers.begin(); it != m_Workers.end();)
        {
            // The flag is set after the work has returned, so this join waits for the thread to
            // wind down and never for a download.
            if (it->done->load())
            {
                it->thread.join();
                it = m_Workers.erase(it);
            }
            else
                ++it;
        }
        // The thread and the list entry each hold the flag, so the thread can set it without
        // touching the list or its lock.
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_Workers.push_back(Worker{std::thread([work = std::move(work), done] {
                                       work();
                                       done->store(true);
                                   }),
                                   done});
    }

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_Lock;
    std::list<Worker> m_Workers;
};

Workers& TheWorkers()
{
    static Workers workers;
    return workers;
}

std::shared_ptr<UIImage> BundleImage(const char* name)
{
    return UIImage::ImageWithContentsOfFile(NSBundle::MainBundle().PathForResource(name, "png"));
}

// What the picture is shown at, read where the worker starts (the profile belongs to the main thread).
struct PictureSizing
{
    bool phone = true;
    float screenWidth = 320;
};

// Called in the capture lists of the worker lambdas, which are evaluated on the calling thread
// before the worker exists.
PictureSizing CurrentSizing()
{
    const DeviceProfile& profile = GetDeviceProfile();
    PictureSizing sizing;
    sizing.phone = profile.idiom == UIUserInterfaceIdiomPhone;
    sizing.screenWidth = UIScreen::MainScreen()->Bounds().size.width;
    return sizing;
}

// Null when the picture cannot be had: a failed download, an answer over the byte limit, or bytes
// that are no PNG or JPEG within the pixel limit.
std::shared_ptr<UIImage> DownloadPicture(const std::string& url, const PictureSizing& sizing, std::string& problem)
{
    std::string bytes, error;
    if (!URLConnection::SendSynchronousRequest(url, CrossPromotion::kMaxPictureBytes, bytes, error))
    {
        problem = "the picture could not be downloaded: " + error;
        return nullptr;
    }
    // Decoded at scale 1 first, because the final scale depends on the picture's own width, known
    // only after decoding.
    std::shared_ptr<UIImage> picture = UIImage::ImageWithData(bytes.data(), bytes.size(), 1, CrossPromotion::kMaxPicturePixels);
    if (!picture)
    {
        problem = "the picture is no PNG or JPEG of at most " + std::to_string(CrossPromotion::kMaxPicturePixels) + " pixels";
        return nullptr;
    }
    return picture->WithScale(Interstitiel::PictureScale(picture->Width(), sizing.phone, sizing.screenWidth));
}

// Cuts toward zero, so 534.5 becomes 534 and -3.7 becomes -3; it keeps the corner pictures on
// whole coordinates.
float Whole(float value)
{
    return std::trunc(value);
}
} // namespace

// What a worker hands to the main queue. `chosen` and `problem` can both be set: a record was
// picked but its picture failed, and the interstitial is then built without a picture.
struct Interstitiel::Fetched
{
    bool chosen = false;
    CrossPromotion::AdRecord record;
    std::shared_ptr<UIImage> picture;
    std::string problem; // one line for the log, or empty
};

// Does nothing when the application delegate is no AdsViewControllerHost or its AdsViewController
// has not been made yet.
void _ShowNorvaneInterstitial()
{
    if (auto* host = dynamic_cast<AdsViewControllerHost*>(SharedApplicationDelegate()))
        if (AdsViewController* ads = host->AdsViewControllerForInterstitials())
            ads->CreateAds();
}

void Interstitiel::RegisterNativeFunctions()
{
    oxbind_add_internal_call("_ShowNorvaneInterstitial", reinterpret_cast<const void*>(&_ShowNorvaneInterstitial));
}

std::string Interstitiel::FeedServer()
{
    std::lock_guard<std::mutex> lock(s_ServerLock);
    return Server();
}

void Interstitiel::SetFeedServer(const std::string& server)
{
    std::lock_guard<std::mutex> lock(s_ServerLock);
    Server() = server;
}

// Works on a copy of the server, so a SetFeedServer on another thread cannot change it halfway.
// The paths begin with a slash, so the server is given without a trailing one.
std::string Interstitiel::FeedURL(bool pad)
{
    const std::string server = FeedServer();
    if (server.empty())
        return std::string();
    return server + (pad ? "/iphone/pushnotification/interstitiel/interstitiel_ipad.xml" : "/iphone/pushnotification/interstitiel/interstitiel.xml") +
           "?app=ramsel";
}

// Dividing the pixels by this scale makes the picture screen width - 25 points wide: 1050 pixels
// on a 375-point phone give 1050 / 350 = 3, shown 350 points wide. At the fixed scale of 2, 640
// pixels show as 320 points. The width test keeps the scale from becoming zero.
float Interstitiel::PictureScale(int pictureWidth, bool phone, float screenWidth)
{
    if (phone && screenWidth > 320 && pictureWidth > 0)
        return float(pictureWidth) / (screenWidth - 25);
    return 2.0f;
}

int Interstitiel::PendingRequests()
{
    return s_Pending.load();
}

Interstitiel::Interstitiel(const CGRect& frame) : UIView(frame)
{
}

// The fetch starts here and not in the constructor because CreateAdBkg calls shared_from_this,
// which needs a shared_ptr to own the view already. The defaults and the delegate are set first,
// since the worker's captures read both.
std::shared_ptr<Interstitiel> Interstitiel::Create(const CGRect& frame, std::weak_ptr<InterstitielDelegate> delegate)
{
    auto view = std::make_shared<Interstitiel>(frame);
    view->standardUserDefaults = &StandardUserDefaults();
    view->delegate = std::move(delegate);
    view->CreateAdBkg();
    return view;
}

// Starts a fresh fetch on an existing view. Views from an earlier Build stay up until the new
// answer is built.
void Interstitiel::CreateAd()
{
    CreateAdBkg();
}

void Interstitiel::CreateAdBkg()
{
    // Stays false until Deliver receives a chosen record, so HasAd answers false while the feed is
    // being fetched.
    openAd = false;
    const std::string url = FeedURL(GetDeviceProfile().idiom == UIUserInterfaceIdiomPad);
    if (url.empty())
        return;
    // The worker holds the interstitial and its delegate until it hands them to the main queue with
    // its answer, so they are released there, never on the worker.
    ++s_Pending;
    // `held` is null if the delegate is already gone, which does not stop the request. The lambda
    // is mutable so that `self` and `held` can be moved, not copied, into the main-queue block.
    TheWorkers().Start([self = shared_from_this(), held = delegate.lock(), url, sizing = CurrentSizing(), defaults = standardUserDefaults]() mutable {
        auto fetched = std::make_shared<Fetched>();
        std::string feed, error;
        // Without a connection nothing is asked and nothing said.
        if (GetInternetReachability() != NotReachable)
        {
            if (!URLConnection::SendSynchronousRequest(url, CrossPromotion::kMaxFeedBytes, feed, error))
                fetched->problem = "the feed could not be fetched: " + error;
            else
            {
                // The choice also updates the record's stored counter, and it does so before the
                // picture is requested.
                const CrossPromotion::Choice choice = CrossPromotion::ChooseRecord(
                    feed, *defaults, [](const std::string& scheme) { return UIApplication::SharedApplication().CanOpenURL(scheme); });
                if (choice.outcome == CrossPromotion::Choice::kRefused)
                    fetched->problem = "the feed is refused: " + choice.problem;
                else if (choice.outcome == CrossPromotion::Choice::kChosen)
                {
                    fetched->chosen = true;
                    fetched->record = choice.record;
                    // `chosen` is already set, so a null picture here still leads to Build, with
                    // the reason left in `problem` for the log.
                    fetched->picture = DownloadPicture(choice.record.image, sizing, fetched->problem);
                }
            }
        }
        // The count drops after Deliver, so once it is back at zero the answers have been applied
        // and not merely downloaded.
        DispatchAsyncMain([self = std::move(self), held = std::move(held), fetched] {
            self->Deliver(*fetched);
            --s_Pending;
        });
    });
}

// Logging does not depend on `chosen`. Without a chosen record nothing else changes: adDico keeps
// its earlier value and openAd stays as CreateAdBkg left it.
void Interstitiel::Deliver(const Fetched& fetched)
{
    if (!fetched.problem.empty())
        SystemLog("Interstitiel: %s\n", fetched.problem.c_str());
    if (!fetched.chosen)
        return;
    // Has to be stored before Build, which reads the link from adDico to decide what a tap on the
    // picture does.
    adDico = fetched.record;
    openAd = true;
    Build(fetched.picture);
}

// Downloads the current record's picture again and rebuilds the views, without reading the feed or
// touching the stored counters. The image address is copied here, so a later Deliver cannot change
// it under the worker.
void Interstitiel::DisplaySite()
{
    ++s_Pending;
    TheWorkers().Start([self = shared_from_this(), held = delegate.lock(), image = adDico.image, sizing = CurrentSizing()]() mutable {
        auto fetched = std::make_shared<Fetched>();
        fetched->picture = DownloadPicture(image, sizing, fetched->problem);
        DispatchAsyncMain([self = std::move(self), held = std::move(held), fetched] {
            if (!fetched->problem.empty())
                SystemLog("Interstitiel: %s\n", fetched->problem.c_str());
            self->Build(fetched->picture);
            --s_Pending;
        });
    });
}

// True means a record is held and a rebuild has been started; the new views appear only when the
// picture request has ended.
bool Interstitiel::HasAd()
{
    if (!openAd)
        return false;
    DisplaySite();
    return true;
}

// Runs on the main queue for both paths. A null picture is allowed: the picture button then has no
// size, but the background and the close button are still made.
void Interstitiel::Build(std::shared_ptr<UIImage> picture)
{
    // A repeated Build takes down the earlier background, picture and buttons together, as they
    // are all inside generalView.
    if (generalView)
        generalView->RemoveFromSuperview();
    const CGRect frame = Frame();
    const float w = frame.size.width, h = frame.size.height;
    generalView = std::make_shared<UIView>(CGRectMake(0, 0, w, h));
    generalView->SetAlpha(0);
    bgdview = std::make_shared<UIView>(CGRectMake(0, 0, w, h));
    bgdview->SetBackgroundColor(0, 0, 0, 1);
    bgdview->SetAlpha(0.8f);
    generalView->AddSubview(bgdview);

    // Read before the picture is moved into the button below. Without a picture, a 320 x 480 view
    // gets an empty button at (160, 240), and PlaceCorners sets a 44-point close button at (165,
    // 191).
    const CGSize size = picture ? picture->Size() : CGSize{0, 0};
    std::weak_ptr<Interstitiel> weak = weak_from_this();
    // Turns a member function into a button action. The view owns the buttons, so a strong
    // reference in the action would be a cycle that never frees it. The locked pointer keeps the
    // view alive while the step runs.
    auto act = [weak](void (Interstitiel::*step)()) {
        return [weak, step] {
            if (std::shared_ptr<Interstitiel> self = weak.lock())
                ((*self).*step)();
        };
    };
    // Centred in the view; a picture larger than the view gets a negative origin and overhangs
    // equally on both sides.
    adButton = std::make_shared<UIButton>(CGRectMake((w - size.width) * 0.5f, (h - size.height) * 0.5f, size.width, size.height));
    adButton->SetBackgroundColor(0, 0, 0, 0);
    adButton->SetAlpha(1);
    adButton->SetImage(std::move(picture));
    generalView->AddSubview(adButton);

    imgValidate = std::make_shared<UIImageView>(BundleImage("validate"));
    // Without its picture the close button still has a finger's size, so the interstitial can be left.
    std::shared_ptr<UIImage> close = BundleImage("close");
    closeButton = std::make_shared<UIButton>(close ? CGRect{{0, 0}, close->Size()} : CGRectMake(0, 0, 44, 44));
    if (!close)
        closeButton->SetTitle("Close");
    // Moved only now, since the frame and the title above still test the pointer.
    closeButton->SetImage(std::move(close));
    closeButton->SetBackgroundColor(0, 0, 0, 0);
    closeButton->SetTouchUpInsideAction(act(&Interstitiel::GoBack));
    // Needs adButton, imgValidate and closeButton to exist already, as it reads the frames of all
    // three.
    PlaceCorners(true);
    // With no link there is nothing to open, so the validate picture is hidden and a tap on the
    // picture closes the interstitial.
    if (adDico.link.empty())
    {
        imgValidate->SetHidden(true);
        adButton->SetTouchUpInsideAction(act(&Interstitiel::GoBack));
    }
    else
        adButton->SetTouchUpInsideAction(act(&Interstitiel::OpenAd));
    // Added after the picture button, so both lie above it and the close button gets its own taps.
    generalView->AddSubview(imgValidate);
    generalView->AddSubview(closeButton);

    AddSubview(generalView);
    BringSubviewToFront(generalView.get());
    AnimateViewAlpha(generalView, 1, 0.5);

    // Made here but not started; OpenAd starts it while a product sheet loads. It is a sibling
    // above generalView, so the fade does not affect it.
    loadingAlert = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
    loadingAlert->SetCenter(CGPoint{w * 0.5f, h * 0.5f});
    AddSubview(loadingAlert);

    // Told last, so the delegate finds every view in place.
    if (std::shared_ptr<InterstitielDelegate> told = delegate.lock())
        told->InterstitielDidLoad(this);
}

// Puts the validate picture at the bottom right and the close button at the bottom left, 5 points
// inside the ad picture. A 350 x 500 picture in a 375 x 667 view starts at (12.5, 83.5), so a
// 44-point close button lands at (17, 534).
void Interstitiel::PlaceCorners(bool pin)
{
    const float h = Frame().size.height;
    const CGRect button = adButton->Frame();
    const float bottom = button.origin.y + button.size.height;
    auto place = [&](UIView& view, float x) {
        const CGSize size = view.Frame().size;
        float y = Whole(bottom - size.height - 5);
        // With `pin`, a corner that would pass the view's bottom is lifted to 5 points above it.
        // For a picture 700 high in a view 667 high, 634 + 44 exceeds 667, so y becomes 618.
        if (pin && y + size.height > h)
            y = Whole(h - 5 - size.height);
        view.SetFrame(CGRect{{x, y}, size});
    };
    const CGSize validate = imgValidate->Frame().size;
    place(*imgValidate, Whole(button.origin.x + button.size.width - validate.width - 5));
    place(*closeButton, Whole(button.origin.x + 5));
}

void Interstitiel::UpdateView(const CGRect& frame)
{
    SetFrame(frame);
    // Build makes all the views together, so this one test covers the others used below. Before
    // the first Build only the frame changes, and Build reads it later.
    if (!generalView)
        return;
    const CGRect inside = CGRectMake(0, 0, frame.size.width, frame.size.height);
    generalView->SetFrame(inside);
    bgdview->SetFrame(inside);
    // The picture keeps its size and is only centred again; its scale is not worked out anew for
    // the new width.
    const CGSize size = adButton->Frame().size;
    adButton->SetFrame(CGRectMake((frame.size.width - size.width) * 0.5f, (frame.size.height - size.height) * 0.5f, size.width, size.height));
    // Comes after the picture button has moved, because the corners are placed from its frame.
    PlaceCorners(false);
    loadingAlert->SetCenter(CGPoint{frame.size.width * 0.5f, frame.size.height * 0.5f});
}

// A record with an iTunes id opens the product sheet, or its link through the system if sheets are
// not available. A record without one opens its link in a web view on top of the interstitial.
void Interstitiel::OpenAd()
{
    const std::string link = adDico.link;
    if (!adDico.itunesId.empty() && SKStoreProductViewController::IsAvailable())
    {
        loadingAlert->StartAnimating();
        auto sheet = std::make_shared<SKStoreProductViewController>();
        sheet->SetDelegate(this);
        // std::stoll throws on text that is no number or does not fit, so this relies on the
        // feed's rule that the id is a bounded decimal.
        BackgroundStore(std::move(sheet), std::stoll(adDico.itunesId), link);
    }
    else if (!adDico.itunesId.empty())
        UIApplication::SharedApplication().OpenURL(link);
    else
    {
        const CGRect frame = Frame();
        auto web = std::make_shared<AdWebViewController>(CGRectMake(0, 0, frame.size.width, frame.size.height));
        web->therequest = link;
        web->DisplaySite();
        web->SetAlpha(0);
        AddSubview(web);
        AnimateViewAlpha(web, 1, 0.3);
    }
}

// Both callbacks hold the interstitial strongly, so it lives as long as they are kept. The
// presenting controller is looked up when the callback runs, since the view may have moved or been
// removed by then.
void Interstitiel::BackgroundStore(std::shared_ptr<SKStoreProductViewController> sheet, int64_t itemID, const std::string& url)
{
    std::shared_ptr<Interstitiel> self = shared_from_this();
    LoadProductSheet(
        std::move(sheet), itemID, url, [self] { return self->ViewController(); }, [self] { self->loadingAlert->StopAnimating(); });
}

void Interstitiel::ProductViewControllerDidFinish(SKStoreProductViewController*)
{
    // Stops the indicator here as well as in the loading callback. The controller can be null once
    // the view has left the hierarchy, and then there is nothing to dismiss.
    loadingAlert->StopAnimating();
    if (UIViewController* presenter = ViewController())
        presenter->DismissModalViewController(true);
}

// Fades out first and removes the view when the animation ends; the weak pointer makes the
// completion harmless if the view is already gone.
void Interstitiel::GoBack()
{
    std::weak_ptr<Interstitiel> weak = weak_from_this();
    AnimateViewAlpha(shared_from_this(), 0, 0.5, [weak] {
        if (std::shared_ptr<Interstitiel> self = weak.lock())
            self->RemoveAd();
    });
}

void Interstitiel::RemoveAd()
{
    // The superview may hold the last reference, so this one keeps the object alive until the
    // function returns.
    std::shared_ptr<Interstitiel> keep = shared_from_this();
    RemoveFromSuperview();
}
