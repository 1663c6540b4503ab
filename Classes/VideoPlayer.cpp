/*
 * Plays a movie through AVPlayer into a view, or into textures by reading the file separately with
 * an asset reader kept in step with the player's clock. loadVideo starts an asynchronous load,
 * prepareAsset builds the item and player, and playback is refused until the item is both current
 * and ready. In texture mode the caller asks curFrameTexture for the frame of the moment, which
 * pulls samples from the reader. unloadPlayer cuts the observers, which hold a bare this, and
 * resets the state for another load.
 */
#include "Classes/VideoPlayer.h"

#include <cmath>
#include <cstdio>

#include "Platform/CoreVideo/CoreVideo.h"

// Shared by the players: a route observer sets it, and curFrameTexture clears it when it restarts
// a paused movie.
bool AudioRouteWasChanged = false;

VideoPlayer::VideoPlayer()
    : _duration(kCMTimeZero), _curTime(kCMTimeZero), _curFrameTimestamp(kCMTimeZero), _lastFrameTimestamp(kCMTimeZero)
{
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    // Searching from position 0 makes this a case-sensitive prefix test.
    return url.rfind("file://", 0) == 0;
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
}

// True means that loading has begun; later failures are printed, and success arrives through
// onPlayerReady.
bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<AVAsset> asset = AVAsset::Make(url);
    if (asset == nullptr)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    // unloadPlayer or destruction drops the last strong reference, so a completion that runs
    // afterwards finds this expired and doesn't touch the player object.
    std::weak_ptr<int> generation = _loadGeneration;
    asset->LoadValuesAsynchronously(keys, [this, generation, asset, keys] {
        if (!generation.expired())
            prepareAsset(asset, keys);
    });
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<AVAsset>& asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        if (!asset->LoadedValue(key))
        {
            const std::string text = "Cannot load \"" + key + "\"";
            reportErrorWithString(text.c_str(), "prepareAsset");
            return;
        }
    }
    if (!asset->playable)
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    if (_playerItem != nullptr)
    {
        // The player may still hold the old item, so the item's callbacks into this are cut before
        // it is let go.
        _playerItem->statusObserver = nullptr;
        _playerItem->didPlayToEndObserver = nullptr;
        _playerItem = nullptr;
    }
    _asset = asset;
    _playerItem = std::make_shared<AVPlayerItem>(asset);
    _playerItem->statusObserver = [this] { itemStatusChanged(); };
    _playerItem->didPlayToEndObserver = [this] {
        if (delegate != nullptr)
            delegate->onPlayerDidFinishPlayingVideo();
    };

    if (_player == nullptr)
    {
        _player = std::make_shared<AVPlayer>(_playerItem);
        _player->currentItemObserver = [this] { currentItemChanged(); };
        _player->allowsExternalPlayback = false;
        VideoPlaybackObserveRouteChange(this, [] { AudioRouteWasChanged = true; });
        // The observation's initial notification.
        currentItemChanged();
    }
    // A player made just above already has the item and is sent to its start; a reused one has the
    // new item swapped in.
    if (_player->currentItem != _playerItem)
        _player->ReplaceCurrentItem(_playerItem);
    else
        _player->SeekToTime(kCMTimeZero);
}

// One of the two halves of readiness: on a fresh load, whichever of this and itemStatusChanged
// comes second calls becomeReady.
void VideoPlayer::currentItemChanged()
{
    if (_player == nullptr || _player->currentItem == nullptr)
        return;
    _itemReady = true;
    if (_assetReady)
        becomeReady();
}

void VideoPlayer::itemStatusChanged()
{
    if (_playerItem->status == AVPlayerItemStatusFailed)
    {
        reportErrorWithString("The item failed to load", "prepareAsset");
        return;
    }
    if (_playerItem->status != AVPlayerItemStatusReadyToPlay)
        return;
    if (_asset->hasVideoTrack)
    {
        _videoSize[0] = _asset->naturalWidth;
        _videoSize[1] = _asset->naturalHeight;
    }
    // Read at this point because an AVPlayerItem's duration isn't dependable before it is ready to
    // play.
    _duration = _playerItem->duration;
    _assetReady = true;
    if (_itemReady)
        becomeReady();
}

void VideoPlayer::becomeReady()
{
    // Set before the delegate is told, so that onPlayerReady may start playback itself.
    _playerReady = true;
    if (delegate != nullptr)
        delegate->onPlayerReady();
}

float VideoPlayer::durationSeconds() const
{
    if (!(_duration.flags & kCMTimeFlags_Valid))
        return 0.0f;
    return float(CMTimeGetSeconds(_duration));
}

bool VideoPlayer::isPlaying() const
{
    // _playerReady is tested first because _player is null until an asset has been prepared; a
    // rate of 0 is a paused player.
    return _playerReady && _player->rate != 0.0f;
}

void VideoPlayer::pause()
{
    if (_playerReady && _player->rate != 0.0f)
        _player->Pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->rate == 0.0f)
        _player->Play();
}

void VideoPlayer::seekTo(float seconds)
{
    // The timescale of 1 gives whole-second steps, so a fraction of a second isn't kept.
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (_player != nullptr)
        _player->SeekToTime(time);
    // Old timestamps would mislead curFrameTexture after a backward seek: with 10 kept and the
    // clock at 2, it would read no new frame until the clock reached 10.
    _lastFrameTimestamp = _curFrameTimestamp = time;
    // The reader only reads forward: start it again at the new time, so that texture mode shows the
    // frame of the new time after a backward seek too.
    if (_reader != nullptr)
        prepareReader(time);
}

// A null view selects texture mode. Reader problems there are printed, and playback still starts
// and returns true.
bool VideoPlayer::_play(VideoPlayerView* view)
{
    if (!_playerReady)
        return false;
    if (view != nullptr)
        view->player = _player;
    else
        prepareReader(kCMTimeZero);
    _lastFrameTimestamp = _curFrameTimestamp = kCMTimeZero;
    _player->Play();
    return true;
}

void VideoPlayer::releaseSampling()
{
    CMSampleBufferRelease(_cmSampleBuffer);
    _cmSampleBuffer = nullptr;
    CMVideoSampling_Uninitialize(&_videoSampling);
}

void VideoPlayer::prepareReader(CMTime start)
{
    if (!_playerReady)
        return;
    if (_reader != nullptr)
        _reader->CancelReading();
    // A started AVAssetReader can't be moved back to an earlier time, so a new one is made. Its
    // range and output have to be set before StartReading.
    _reader = nullptr;

    if (!_asset->IsFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return;
    }
    _reader = AVAssetReader::Make(_asset);
    if (_reader == nullptr)
    {
        reportErrorWithString("Cannot make an asset reader", "prepareReader");
        return;
    }
    _reader->rangeStart = start;
    _reader->rangeDuration = _duration;
    if (!_reader->CanAddOutput())
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return;
    }
    _reader->AddOutput();
    if (_reader->StartReading())
    {
        releaseSampling();
        CMVideoSampling_Initialize(&_videoSampling);
    }
    else
    {
        reportErrorWithString("Cannot start reading", "prepareReader");
    }
}

QuarnTextureHandle VideoPlayer::curFrameTexture()
{
    if (_reader == nullptr)
        return 0;
    const QuarnTextureHandle last = CMVideoSampling_LastSampledTexture(&_videoSampling);
    const CMTime now = _player != nullptr ? _player->CurrentTime() : kCMTimeZero;

    if (AudioRouteWasChanged && _player != nullptr && _player->rate == 0.0f)
    {
        _player->rate = 1.0f;
        // Restarted once: a later pause stays a pause.
        AudioRouteWasChanged = false;
    }

    // While the clock stands still, as in a pause, the last texture is reused and no sample is
    // read.
    if (CMTimeCompare(now, _curTime) == 0 || _reader->status != AVAssetReaderStatusReading)
        return last;

    _curTime = now;
    // Frames already due are passed over without being made into textures. Holding the frame of
    // 0.97 at clock 1.00, with 1.00 and 1.03 next, the loop reads both and stops at 1.03.
    while (_reader->status == AVAssetReaderStatusReading && CMTimeCompare(_curFrameTimestamp, _curTime) <= 0)
    {
        CMSampleBufferRelease(_cmSampleBuffer);
        _cmSampleBuffer = _reader->CopyNextSampleBuffer();
        if (_cmSampleBuffer == nullptr)
        {
            releaseSampling();
            return 0;
        }
        _curFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(_cmSampleBuffer);
    }

    // A frame held from an earlier call isn't sampled again; its texture is returned below.
    if (CMTimeCompare(_lastFrameTimestamp, _curFrameTimestamp) < 0)
    {
        _lastFrameTimestamp = _curFrameTimestamp;
        unsigned width = 0, height = 0;
        const QuarnTextureHandle texture = CMVideoSampling_SampleBuffer(&_videoSampling, _cmSampleBuffer, &width, &height);
        _videoSize[0] = float(width);
        _videoSize[1] = float(height);
        return texture;
    }
    return last;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    // The volume is kept on the item, so a newly loaded movie needs it set again. Without an audio
    // track the list stays empty and the call still succeeds.
    _playerItem->audioMixVolumes.clear();
    if (_asset->hasAudioTrack)
        _playerItem->audioMixVolumes.push_back(volume);
    return true;
}

void VideoPlayer::unloadPlayer()
{
    releaseSampling();
    if (_reader != nullptr)
        _reader->CancelReading();
    _reader = nullptr;
    if (_player != nullptr)
    {
        // Ends the observation that prepareAsset registered under this; it exists only if a player
        // was made.
        VideoPlaybackStopObservingRouteChange(this);
        if (_player->currentItem != nullptr)
            _player->currentItem->statusObserver = nullptr;
        _player->currentItemObserver = nullptr;
        _player->Pause();
        _player = nullptr;
    }
    if (_playerItem != nullptr)
    {
        _playerItem->didPlayToEndObserver = nullptr;
        _playerItem = nullptr;
    }
    _asset = nullptr;
    // Replacing the token expires the weak pointers held by loads still running.
    _loadGeneration = std::make_shared<int>(0);
    _videoSize[0] = _videoSize[1] = 0;
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = kCMTimeZero;
    _playerReady = _assetReady = _itemReady = false;
}
