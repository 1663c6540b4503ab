// Null output. Implements: a mixer thread that mixes one buffer at a time and keeps real-time pace,
// so the sample clock and channel ends behave as on a device. Does not implement: any sound.
#include "Platform/AudioKit/AudioKitInternal.h"

#include <chrono>
#include <condition_variable>

namespace AudioKit
{
namespace
{
struct NullOutput : OutputBackend
{
    std::thread thread;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool quit = false;

    Result start(System& system) override
    {
        SystemState* s = system.state();
        thread = std::thread([this, s] {
            std::vector<float> buffer;
            auto next = std::chrono::steady_clock::now();
            for (;;)
            {
                unsigned frames;
                {
                    std::lock_guard<std::recursive_mutex> lock(s->mutex);
                    frames = s->dspLength;
                    buffer.resize(size_t(frames) * size_t(s->outputChannels));
                    MixLocked(*s, buffer.data(), frames);
                    next += std::chrono::microseconds(int64_t(frames) * 1000000 / s->rate);
                }
                std::unique_lock<std::mutex> lock(wakeMutex);
                if (wake.wait_until(lock, next, [this] { return quit; }))
                    return;
            }
        });
        return OK;
    }

    void stop() override
    {
        {
            std::lock_guard<std::mutex> lock(wakeMutex);
            quit = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }
};
} // namespace

OutputBackend* CreateNullOutput()
{
    return new NullOutput();
}
} // namespace AudioKit
