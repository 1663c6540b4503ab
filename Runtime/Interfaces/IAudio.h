#pragma once

// Interface of the audio module (AudioModule). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations are
// declared by the implementing module.

class IAudio
{
public:
    virtual ~IAudio() {}
};

IAudio* GetIAudio();
void SetIAudio(IAudio* instance);
