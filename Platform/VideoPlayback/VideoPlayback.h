#pragma once
// Movie assets, players and asset readers.
//
// Implements: synthetic file assets registered by URL (BGRA frames with presentation times, a
// duration, whether they are playable, an audio track flag, a natural size), asynchronous loading of
// their values finished on the main queue, player items that turn ready (or failed) on the main
// queue, a player whose clock the run loop advances (VideoPlaybackAdvance) with status, current-item
// and end-of-item callbacks, audio-route changes raised by tests, and asset readers handing out the
// frames of a time range in order.
// Does not implement: decoding real files, remote streaming, audio output, external playback.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreVideo/CoreMedia.h"

struct CVPixelBuffer;

struct AVAssetFrame
{
    CMTime time;
    int width, height;
};

class AVAsset
{
public:
    std::string url;
    std::vector<AVAssetFrame> frames;
    CMTime duration = kCMTimeZero;
    bool playable = true;
    bool hasVideoTrack = true;
    bool hasAudioTrack = true;
    float naturalWidth = 0, naturalHeight = 0;
    // The key whose loading fails ("tracks" or "playable"), or empty.
    std::string failingKey;
    // The item made from it reports failed instead of ready.
    bool itemFails = false;

    bool IsFileURL() const { return url.rfind("file://", 0) == 0; }
    // Null for an empty URL or one registered as unusable.
    static std::shared_ptr<AVAsset> Make(const std::string& url);
    // Runs `completion` on the main queue.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    // False for the failing key.
    bool LoadedValue(const std::string& key) const { return key != failingKey; }
};

// Assets by URL; unregistered file URLs make empty assets with no frames.
void VideoPlaybackRegisterAsset(const std::shared_ptr<AVAsset>& asset);

enum AVPlayerItemStatus
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

class AVPlayerItem
{
public:
    explicit AVPlayerItem(std::shared_ptr<AVAsset> itemAsset);
    std::shared_ptr<AVAsset> asset;
    uint64_t serial = 0;
    AVPlayerItemStatus status = AVPlayerItemStatusUnknown;
    CMTime duration = kCMTimeInvalid;
    std::vector<float> audioMixVolumes;
    // Observers; cleared to stop observing.
    std::function<void()> statusObserver;
    std::function<void()> didPlayToEndObserver;
};

class AVPlayer
{
public:
    explicit AVPlayer(std::shared_ptr<AVPlayerItem> item);
    ~AVPlayer();
    void ReplaceCurrentItem(std::shared_ptr<AVPlayerItem> item);
    void Play() { rate = 1.0f; }
    void Pause() { rate = 0.0f; }
    void SeekToTime(CMTime time);
    CMTime CurrentTime() const { return currentTime; }

    std::shared_ptr<AVPlayerItem> currentItem;
    float rate = 0.0f;
    CMTime currentTime = kCMTimeZero;
    bool allowsExternalPlayback = true;
    std::function<void()> currentItemObserver;
};

// Moves every playing player's clock on by `seconds` x rate; a player that reaches its item's
// duration stops there and its item's end observer runs.
void VideoPlaybackAdvance(double seconds);
// The shared audio session's route-change observers.
void VideoPlaybackObserveRouteChange(const void* owner, std::function<void()> observer);
void VideoPlaybackStopObservingRouteChange(const void* owner);
void VideoPlaybackRaiseRouteChange();

enum AVAssetReaderStatus
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusCancelled = 4,
};

class AVAssetReader
{
public:
    // Null without a video track.
    static std::shared_ptr<AVAssetReader> Make(const std::shared_ptr<AVAsset>& asset);
    bool CanAddOutput() const { return !m_OutputAdded; }
    void AddOutput() { m_OutputAdded = true; }
    bool StartReading();
    void CancelReading() { status = AVAssetReaderStatusCancelled; }
    // The next frame of the time range as a BGRA buffer (pixel (x, y) = B index, G x, R y, A 255),
    // or null at the end, which completes the reader.
    CMSampleBuffer* CopyNextSampleBuffer();

    CMTime rangeStart = kCMTimeZero;
    CMTime rangeDuration = kCMTimeInvalid;
    AVAssetReaderStatus status = AVAssetReaderStatusUnknown;

private:
    std::shared_ptr<AVAsset> m_Asset;
    size_t m_Next = 0;
    bool m_OutputAdded = false;
};

void VideoPlaybackReset();
