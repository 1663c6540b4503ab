// SDL2 output. Implements: a float stereo (or mono) device at the mixer rate, fed from SDL's audio
// thread; SDL's own driver choice (SDL_AUDIODRIVER) decides which device that is. Does not
// implement: device selection (SDL's default device is used).
#include "Platform/AudioKit/AudioKitInternal.h"

#include <SDL.h>

namespace AudioKit
{
namespace
{
struct SDL2Output : OutputBackend
{
    SDL_AudioDeviceID device = 0;
    SystemState* state = nullptr;
    std::string reason;

    static void Fill(void* user, Uint8* stream, int length)
    {
        SDL2Output& self = *static_cast<SDL2Output*>(user);
        std::lock_guard<std::recursive_mutex> lock(self.state->mutex);
        unsigned frames = unsigned(length) / unsigned(sizeof(float) * size_t(self.state->outputChannels));
        MixLocked(*self.state, reinterpret_cast<float*>(stream), frames);
    }

    Result start(System& system) override
    {
        state = system.state();
        // SDL would turn SIGINT and SIGTERM into quit events that a headless host never reads:
        // the signals stay the host's.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            reason = SDL_GetError();
            return ERR_OUTPUT_INIT;
        }
        SDL_AudioSpec want{};
        want.freq = state->rate;
        want.format = AUDIO_F32SYS;
        want.channels = Uint8(state->outputChannels);
        want.samples = Uint16(std::min(state->dspLength, 8192u));
        want.callback = &Fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0)
        {
            reason = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return ERR_OUTPUT_INIT;
        }
        SDL_PauseAudioDevice(device, 0);
        return OK;
    }

    void stop() override
    {
        if (device)
        {
            SDL_CloseAudioDevice(device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        device = 0;
    }

    std::string failure() const override { return reason; }
};
} // namespace

OutputBackend* CreateSDL2Output()
{
    return new SDL2Output();
}
} // namespace AudioKit
