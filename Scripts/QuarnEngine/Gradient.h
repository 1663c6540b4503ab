// QuarnEngine.Gradient: the owner of one native colour gradient (m_Ptr), made by the constructor and
// released by the finaliser; and its key structures.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Color.h"

namespace QuarnEngine
{
struct GradientColorKey
{
    Color color;
    float time;

    constexpr GradientColorKey() : time(0.0f) {}
    constexpr GradientColorKey(Color col, float inTime) : color(col), time(inTime) {}

    OXBIND_STRUCT(GradientColorKey)
};

struct GradientAlphaKey
{
    float alpha;
    float time;

    constexpr GradientAlphaKey() : alpha(0.0f), time(0.0f) {}
    constexpr GradientAlphaKey(float inAlpha, float inTime) : alpha(inAlpha), time(inTime) {}

    OXBIND_STRUCT(GradientAlphaKey)
};

class Gradient : public System::Object
{
    OXBIND_CLASS(Gradient, System::Object)
public:
    Gradient();
    // The native gradient; the engine reads it in place.
    void* m_Ptr = nullptr;

    // The collector's finaliser; callable directly where a test stands in for the collector.
    void Finalize() override;

private:
    void Init();
    void Cleanup();
};
} // namespace QuarnEngine
