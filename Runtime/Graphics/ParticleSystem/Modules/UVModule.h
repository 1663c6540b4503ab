#pragma once
// Texture-sheet animation: each particle shows one cell of a grid of tiles and steps through the
// cells over its life. Runs at render time and keeps no state: the sheet index it writes depends
// only on the particle's age, its seed and the settings.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

enum UVAnimationType
{
    kUVAnimationWholeSheet = 0,
    kUVAnimationSingleRow = 1,
};

class UVModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kFrameRandomOffset = 0x13740583u;
    static constexpr uint32_t kRowRandomOffset = 0xAF502044u;

    // Fills sheetIndex[from, to).
    void Update(const ParticleSystemParticles& ps, float* sheetIndex, size_t from, size_t to) const;
    void GetNumTiles(int& x, int& y) const
    {
        x = m_TilesX;
        y = m_TilesY;
    }
    // The quad generator divides by the tile counts, so they stay at least 1, and a fixed row
    // stays inside the sheet.
    void SetTiles(int x, int y);
    void SetRowIndex(int row);

    MinMaxCurve m_FrameOverTime;
    int m_TilesX = 1;
    int m_TilesY = 1;
    int m_AnimationType = kUVAnimationWholeSheet;
    int m_RowIndex = 0;
    float m_Cycles = 1.0f;
    bool m_RandomRow = true;
};

void UpdateWholeSheetTpl(float cycles, const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* sheetIndex,
                         size_t from, size_t to);
