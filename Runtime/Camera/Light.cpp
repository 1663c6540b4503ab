#include "Runtime/Camera/Light.h"

float Light::AttenuateNormalized(float d)
{
    if (d > 1.0f)
        return 0.0f;
    const float a = 1.0f / (1.0f + 25.0f * d);
    if (d < 0.64f)
        return a;
    return a * (1.0f - (d - 0.64f) / 0.36f);
}
