#pragma once
// The shell's movie player: a movie from a URL played into a view or, frame by frame in step with
// the player's clock, into textures. It tells its delegate when it is ready and when the movie ends.

#include <memory>
#include <string>
#include <vector>

#include "Classes/Quarn/CMVideoSampling.h"
#include "Platform/VideoPlayback/VideoPlayback.h"

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

// A view whose layer shows a player; it lets the player go when destroyed.
class VideoPlayerView
{
public:
    ~VideoPlayerView() { player = nullptr; }
    std::shared_ptr<AVPlayer> player;
};

// Set when any player sees the audio route change.
extern bool AudioRouteWasChanged;

class VideoPlayer
{
public:
    VideoPlayer();
    static bool CanPlayToTexture(const std::string& url);

    bool loadVideo(const std::string& url);
    bool readyToPlay() const { return _playerReady; }
    float videoWidth() const { return _videoSize[0]; }
    float videoHeight() const { return _videoSize[1]; }
    CMTime duration() const { return _duration; }
    float durationSeconds() const;
    bool playToView(VideoPlayerView* view) { return _play(view); }
    bool playToTexture() { return _play(nullptr); }
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind() { seekToTimestamp(kCMTimeZero); }
    void seekTo(float seconds);
    void seekToTimestamp(CMTime time);
    QuarnTextureHandle curFrameTexture();
    bool setAudioVolume(float volume);
    void unloadPlayer();

    VideoPlayerDelegate* delegate = nullptr;
    // The platform objects, for tests.
    AVPlayer* Player() const { return _player.get(); }
    AVPlayerItem* PlayerItem() const { return _playerItem.get(); }

private:
    void prepareAsset(const std::shared_ptr<AVAsset>& asset, const std::vector<std::string>& keys);
    void itemStatusChanged();
    void currentItemChanged();
    void becomeReady();
    bool _play(VideoPlayerView* view);
    void prepareReader(CMTime start);
    void releaseSampling();
    static void reportErrorWithString(const char* text, const char* category);

    std::shared_ptr<AVAsset> _asset;
    std::shared_ptr<AVPlayerItem> _playerItem;
    std::shared_ptr<AVPlayer> _player;
    std::shared_ptr<AVAssetReader> _reader;
    CMSampleBuffer* _cmSampleBuffer = nullptr;
    CMVideoSampling _videoSampling = {};
    CMTime _duration, _curTime, _curFrameTimestamp, _lastFrameTimestamp;
    float _videoSize[2] = {0, 0};
    bool _playerReady = false, _assetReady = false, _itemReady = false;
    // Load completions of an unloaded or replaced asset find a newer generation and do nothing.
    std::shared_ptr<int> _loadGeneration = std::make_shared<int>(0);
};
