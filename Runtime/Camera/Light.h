#pragma once

// Lights. Declared here so far with the attenuation curve the built-in attenuation texture samples;
// the light component comes with issue 61.

class Light
{
public:
    // 1 / (1 + 25 d) up to d = 0.64, then faded linearly to 0 at d = 1; 0 beyond.
    static float AttenuateNormalized(float distanceSqr);
};
