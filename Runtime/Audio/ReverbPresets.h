#pragma once

// The 27 built-in reverb presets shared by the reverb filter and the reverb zone.

#include "Platform/AudioKit/AudioKit.h"

constexpr int kReverbPresetCount = 27;
extern const AudioKit::ReverbProperties ReverbPresets[kReverbPresetCount];
