#pragma once

// The layout and bookkeeping of the tree imposter texture: one full-height cell per prototype side
// by side (a cell of aspect 1 is 256 texels wide, the row at most 2048), when a camera turn calls
// for new pictures, and the billboard factors from the pitch they were taken at
// (ImposterRenderTexture holds the texture and its camera).

#include <vector>

#include "Runtime/Math/Rect.h"

class TreeDatabase;

namespace TreeImposter
{
constexpr int kCellSize = 256;
constexpr int kMaxTextureWidth = 2048;

// The texture width (the power of two nearest the cells' total, ties up, at most 2048) and one
// cell per prototype in normalised coordinates, a texel of margin on both sides.
int LayoutCells(const TreeDatabase& database, std::vector<RectT<float> >& areas);
// False while both angles (radians) are within a tenth of a degree of the last rendering's, the
// difference wrapped into (-pi, pi]; a last angle of +infinity means never rendered.
bool AnglesChanged(float lastPitch, float lastYaw, float pitch, float yaw);
// From the pitch (radians) of the last rendering; pitches above 90 degrees count as negative.
void GetBillboardParams(float pitch, float& angleFactor, float& offsetFactor);
} // namespace TreeImposter
