/*
 * Writes each particle's place in the tile sheet as a fraction from 0 up to 1. The frame curve
 * gives the progress, scaled by the cycles and wrapped, and single-row mode squeezes that progress
 * into one row's share of the sheet.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"

#include <algorithm>
#include <cmath>

namespace
{
float FrameValue(const MinMaxCurve& curve, const ParticleSystemParticles& ps, size_t i)
{
    return Evaluate(curve, NormalizedAge(ps, i), GetParticleRandomFloat(ps.randomSeed[i], UVModule::kFrameRandomOffset));
}

// The fraction toward minus infinity, so negative frames count backwards from the sheet's end.
float Fraction(float frame)
{
    // -0.25 becomes 0.75, and a whole number becomes 0.
    return frame - std::floor(frame);
}
} // namespace

void UpdateWholeSheetTpl(float cycles, const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* sheetIndex,
                         size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        sheetIndex[i] = Fraction(cycles * FrameValue(curve, ps, i));
}

void UVModule::Update(const ParticleSystemParticles& ps, float* sheetIndex, size_t from, size_t to) const
{
    if (m_AnimationType == kUVAnimationWholeSheet)
    {
        UpdateWholeSheetTpl(m_Cycles, m_FrameOverTime, ps, sheetIndex, from, to);
        return;
    }
    if (m_AnimationType != kUVAnimationSingleRow)
        return;
    // One row's share of the sheet, 1 / m_TilesY. With 4 rows, row 2 starts at 0.25 * floor(4 *
    // 0.5) = 0.5.
    const float rowShare = float(m_TilesX) * (1.0f / float(m_TilesX * m_TilesY));
    const float fixedStart = rowShare * std::floor(float(m_TilesY) * (rowShare * float(m_RowIndex)));
    for (size_t i = from; i < to; ++i)
    {
        const float start = m_RandomRow
                                ? rowShare * std::floor(float(m_TilesY) * GetParticleRandomFloat(ps.randomSeed[i], kRowRandomOffset))
                                : fixedStart;
        const float f = Fraction(m_Cycles * FrameValue(m_FrameOverTime, ps, i));
        // Blends from the row's start to its end: start 0.5, share 0.25 and f 0.5 give 0.625.
        sheetIndex[i] = (1.0f - f) * start + f * (rowShare + start);
    }
}

void UVModule::SetTiles(int x, int y)
{
    m_TilesX = std::max(x, 1);
    m_TilesY = std::max(y, 1);
    // Fewer rows may leave the fixed row outside the sheet, so it is clamped again.
    SetRowIndex(m_RowIndex);
}

void UVModule::SetRowIndex(int row)
{
    m_RowIndex = std::clamp(row, 0, m_TilesY - 1);
}
