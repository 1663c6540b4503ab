/*
 * Models assets, players, route changes and frame readers in memory, with time moved on by calls
 * to VideoPlaybackAdvance. Registered assets, living players and route observers share one
 * process-wide state that has no lock. An item made from an asset turns ready or failed later,
 * through the main queue, if a player holds it by then. A reader made from an asset walks its
 * frame list and produces generated pixels.
 */
#include "Platform/VideoPlayback/VideoPlayback.h"

#include <algorithm>
#include <map>

#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/UIKit/MainQueue.h"

namespace
{
struct PlaybackState
{
    // Assets by URL, as registered; AVAsset::Make looks here first.
    std::map<std::string, std::shared_ptr<AVAsset>> assets;
    // Not owned: the constructor of a player adds it and the destructor takes it out.
    std::vector<AVPlayer*> players;
    std::vector<std::pair<const void*, std::function<void()>>> routeObservers;
};

PlaybackState& State()
{
    static PlaybackState state;
    return state;
}
} // namespace

std::shared_ptr<AVAsset> AVAsset::Make(const std::string& url)
{
    if (url.empty())
        return nullptr;
    auto found = State().assets.find(url);
    if (found != State().assets.end())
        return found->second;
    // An unregistered URL gets a new asset on every call, and it isn't added to the map. A
    // registered URL yields the same shared object each time.
    auto asset = std::make_shared<AVAsset>();
    asset->url = url;
    return asset;
}

void AVAsset::LoadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    // The requested keys are ignored; the completion is queued and not called from here.
    DispatchAsyncMain(std::move(completion));
}

void VideoPlaybackRegisterAsset(const std::shared_ptr<AVAsset>& asset)
{
    State().assets[asset->url] = asset;
}

AVPlayerItem::AVPlayerItem(std::shared_ptr<AVAsset> itemAsset) : asset(std::move(itemAsset))
{
    static uint64_t s_NextSerial = 0;
    // Serials start at 1 and aren't reused, unlike addresses, so a queued task can't mistake a new
    // item for one that is gone.
    serial = ++s_NextSerial;
    std::weak_ptr<AVAsset> weakAsset = asset;
    const uint64_t itemSerial = serial;
    // Items turn ready on the main queue when they are some player's current item by then (found by
    // serial number: the item may be gone).
    DispatchAsyncMain([itemSerial, weakAsset] {
        for (AVPlayer* player : State().players)
        {
            if (player->currentItem == nullptr || player->currentItem->serial != itemSerial)
                continue;
            AVPlayerItem* self = player->currentItem.get();
            auto itemAsset = weakAsset.lock();
            self->status = itemAsset && !itemAsset->itemFails ? AVPlayerItemStatusReadyToPlay : AVPlayerItemStatusFailed;
            if (self->status == AVPlayerItemStatusReadyToPlay)
                self->duration = itemAsset->duration;
            // The status and duration are set before the observer runs, so it can read both. The
            // return that follows matters: the observer may add or remove players, and the loop
            // must not go on over a changed vector.
            if (self->statusObserver)
                self->statusObserver();
            return;
        }
    });
}

AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item) : currentItem(std::move(item))
{
    State().players.push_back(this);
}

AVPlayer::~AVPlayer()
{
    auto& players = State().players;
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

void AVPlayer::ReplaceCurrentItem(std::shared_ptr<AVPlayerItem> item)
{
    currentItem = std::move(item);
    // The time is reset before the observer runs. The rate is left alone, so a playing player goes
    // straight on with the new item.
    currentTime = kCMTimeZero;
    if (currentItemObserver)
        currentItemObserver();
}

void AVPlayer::SeekToTime(CMTime time)
{
    currentTime = time;
}

void VideoPlaybackAdvance(double seconds)
{
    // Works on a copy of the list because an end observer may create players; those first move at
    // the next call.
    for (AVPlayer* player : std::vector<AVPlayer*>(State().players))
    {
        if (player->rate == 0.0f || player->currentItem == nullptr)
            continue;
        // At rate 2, a step of 0.5 s moves the position by 1 s.
        const double now = CMTimeGetSeconds(player->currentTime) + seconds * player->rate;
        const CMTime duration = player->currentItem->duration;
        CMTime next = CMTimeMakeWithSeconds(now, 600);
        // Without a valid duration playback never ends. With one of 10 s, a step of 0.2 s from 9.9
        // s would give 10.1 s, so the player stops at exactly 10 s.
        if ((duration.flags & kCMTimeFlags_Valid) && CMTimeCompare(next, duration) >= 0)
        {
            player->currentTime = duration;
            // The rate is cleared before the observer is called, so an observer that seeks back
            // and sets a rate again makes the item loop.
            player->rate = 0.0f;
            if (player->currentItem->didPlayToEndObserver)
                player->currentItem->didPlayToEndObserver();
            continue;
        }
        player->currentTime = next;
    }
}

void VideoPlaybackObserveRouteChange(const void* owner, std::function<void()> observer)
{
    // `owner` is just a key for removal and is never dereferenced. One owner may add several
    // observers, and stopping removes them all.
    State().routeObservers.emplace_back(owner, std::move(observer));
}

void VideoPlaybackStopObservingRouteChange(const void* owner)
{
    auto& observers = State().routeObservers;
    observers.erase(std::remove_if(observers.begin(), observers.end(), [owner](const auto& entry) { return entry.first == owner; }),
                    observers.end());
}

void VideoPlaybackRaiseRouteChange()
{
    // The copy lets observers register or unregister while it runs; one removed during the round
    // is still called in it.
    for (const auto& entry : std::vector<std::pair<const void*, std::function<void()>>>(State().routeObservers))
        entry.second();
}

std::shared_ptr<AVAssetReader> AVAssetReader::Make(const std::shared_ptr<AVAsset>& asset)
{
    if (asset == nullptr || !asset->hasVideoTrack)
        return nullptr;
    auto reader = std::make_shared<AVAssetReader>();
    reader->m_Asset = asset;
    return reader;
}

bool AVAssetReader::StartReading()
{
    // A reader starts once, and only after an output was added; nothing here returns the status to
    // unknown.
    if (!m_OutputAdded || status != AVAssetReaderStatusUnknown)
        return false;
    status = AVAssetReaderStatusReading;
    m_Next = 0;
    // Skips frames before the range, which relies on the frames being in time order. With frames
    // at 0, 0.5 and 1 s and a start of 0.5 s, reading begins at index 1.
    while (m_Next < m_Asset->frames.size() && CMTimeCompare(m_Asset->frames[m_Next].time, rangeStart) < 0)
        ++m_Next;
    return true;
}

CMSampleBuffer* AVAssetReader::CopyNextSampleBuffer()
{
    if (status != AVAssetReaderStatusReading)
        return nullptr;
    // The status turns to completed on the call after the last frame, not together with that
    // frame.
    if (m_Next >= m_Asset->frames.size())
    {
        status = AVAssetReaderStatusCompleted;
        return nullptr;
    }
    const AVAssetFrame& frame = m_Asset->frames[m_Next];
    CVPixelBuffer* pixels = CVPixelBufferCreate(frame.width, frame.height);
    uint8_t* base = CVPixelBufferPixels(pixels);
    const size_t stride = CVPixelBufferGetBytesPerRow(pixels);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            // Rows are stepped by the buffer's stride, which may exceed width * 4. Pixel x 3, y 2
            // of frame 1 holds 1, 3, 2, 255, so a reader of the buffer can tell frame and
            // position; the values wrap at 256.
            uint8_t* p = base + stride * size_t(y) + size_t(x) * 4;
            p[0] = uint8_t(m_Next);
            p[1] = uint8_t(x);
            p[2] = uint8_t(y);
            p[3] = 255;
        }
    CMSampleBuffer* sample = CMSampleBufferCreateForImageBuffer(pixels, frame.time);
    // Gives up this function's own reference once the sample has been made from the pixels.
    CVPixelBufferRelease(pixels);
    ++m_Next;
    return sample;
}

void VideoPlaybackReset()
{
    // The players stay listed because they are still alive and take themselves out when destroyed.
    State().assets.clear();
    State().routeObservers.clear();
}
