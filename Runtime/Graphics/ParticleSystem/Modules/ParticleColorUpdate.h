/*
 * Multiplies a tint per particle into a colour buffer in place, so the buffer must hold the base
 * colours beforehand and several calls stack. The overload without a mode parameter is the entry:
 * it prepares the gradient once, then picks the loop instance by m_Mode. Random blends are redrawn
 * from the particle's seed plus seedOffset, so no blend has to be stored.
 */
#pragma once
// The loop both colour modules share: a tint per particle from a gradient at a time the module
// gives, multiplied into the render colours. One instance per gradient evaluation mode.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

template<MinMaxGradientEvalMode mode, class TimeOf>
void UpdateParticleColors(const MinMaxGradient& gradient, const OptimizedMinMaxGradient& optimized,
                          const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex, size_t toIndex,
                          uint32_t seedOffset, TimeOf timeOf)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = timeOf(i);
        ColorRGBA32 tint;
        if constexpr (mode == kGradientEvalSingle)
        {
            // A single gradient is read from optimized.max alone and needs no random byte.
            tint = EvaluateOptimizedGradient(optimized.max, GradientTime16(t));
        }
        else
        {
            // The generator restarts from the particle's seed on each call, so with the same
            // seedOffset a particle keeps its blend from step to step instead of flickering.
            Rand r(ps.randomSeed[i] + seedOffset);
            const uint32_t b = Rand::GetByteFrom(r.Get());
            if constexpr (mode == kGradientEvalRandomGradients)
            {
                const uint32_t T = GradientTime16(t);
                tint = LerpColor(EvaluateOptimizedGradient(optimized.min, T), EvaluateOptimizedGradient(optimized.max, T), b);
            }
            else
            {
                // The remaining modes are evaluated on the gradient itself at the plain time t;
                // optimized is not read here.
                tint = gradient.Evaluate(t, b);
            }
        }
        colors[i] = MultiplyColors(colors[i], tint);
    }
}

template<class TimeOf>
void UpdateParticleColors(const MinMaxGradient& gradient, const ParticleSystemParticles& ps, ColorRGBA32* colors,
                          size_t fromIndex, size_t toIndex, uint32_t seedOffset, TimeOf timeOf)
{
    OptimizedMinMaxGradient optimized;
    gradient.InitializeOptimized(optimized);
    if (gradient.m_Mode == kGradientModeRandomGradients)
        UpdateParticleColors<kGradientEvalRandomGradients>(gradient, optimized, ps, colors, fromIndex, toIndex, seedOffset, timeOf);
    else if (gradient.m_Mode == kGradientModeGradient)
        UpdateParticleColors<kGradientEvalSingle>(gradient, optimized, ps, colors, fromIndex, toIndex, seedOffset, timeOf);
    else
        UpdateParticleColors<kGradientEvalGeneral>(gradient, optimized, ps, colors, fromIndex, toIndex, seedOffset, timeOf);
}
