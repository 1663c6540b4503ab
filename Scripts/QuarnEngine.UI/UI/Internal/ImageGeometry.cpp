/*
 * Fills a vertex list with the quads that draw a UI image, and maps a point in the image's rect
 * back to a sprite coordinate. Generate picks the layout from the image's type; each layout works
 * out positions and texture coordinates in parallel and appends them four vertices at a time.
 * Nothing is kept between calls: the sliced and filled layouts work in arrays the caller lends
 * through Scratch. Vector4 bounds and borders hold the low side in x and y and the high side in z
 * and w, so an axis and that axis plus 2 name its two ends.
 */
#include "Scripts/QuarnEngine.UI/UI/Internal/ImageGeometry.h"

#include <cmath>

#include "Scripts/QuarnEngine/Mathf.h"

namespace QuarnEngine::UI::ImageGeometry
{
namespace
{
float& Axis(Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

float& Component(Vector4& v, int index)
{
    switch (index)
    {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    default: return v.w;
    }
}

UIVertex Template(const DrawingInput& in)
{
    UIVertex vert = UIVertex::simpleVert;
    vert.color = in.color;
    return vert;
}

// Radial fills need a corner 0..3; an origin set by code outside that range counts as 0, as loading
// would have repaired it.
int32_t RadialOrigin(int32_t origin)
{
    return origin < 0 || origin > 3 ? 0 : origin;
}

void EmitPiece(VertexList& list, UIVertex vert, const Vector2* xy, const Vector2* uv)
{
    for (int k = 0; k < 4; ++k)
    {
        vert.position = Vector3(xy[k].x, xy[k].y, 0.0f);
        vert.uv0 = uv[k];
        list.Add(vert);
    }
}

// The corners of the part of the drawn quad given by fractions of each axis.
void SetPieceCorners(Vector2* corners, Vector4 bounds, float fx0, float fx1, float fy0, float fy1)
{
    corners[0].x = corners[1].x = Mathf::Lerp(bounds.x, bounds.z, fx0);
    corners[2].x = corners[3].x = Mathf::Lerp(bounds.x, bounds.z, fx1);
    corners[0].y = corners[3].y = Mathf::Lerp(bounds.y, bounds.w, fy0);
    corners[1].y = corners[2].y = Mathf::Lerp(bounds.y, bounds.w, fy1);
}

// Corners run min-min, min-max, max-max, max-min in x and y. RadialCut steps through them by
// index, so SetPieceCorners has to keep the same order.
void SetWholeCorners(Vector2* corners, Vector4 bounds)
{
    corners[0] = Vector2(bounds.x, bounds.y);
    corners[1] = Vector2(bounds.x, bounds.w);
    corners[2] = Vector2(bounds.z, bounds.w);
    corners[3] = Vector2(bounds.z, bounds.y);
}

// A run of tiles from start while below end, the last clipped at end with its texture coordinate
// cut in proportion. A step that no longer moves the position ends the run (no endless loop on
// extents beyond float precision).
template <class Emit>
void TileRun(float start, float end, float step, float uvMin, float uvMax, Emit emit)
{
    float clipped = uvMax;
    for (float p1 = start; p1 < end; p1 += step)
    {
        float p2 = p1 + step;
        if (p2 > end)
        {
            // For a run from 0 to 25 with step 10 and coordinates 0 to 1, the last tile covers 20
            // to 25 and its coordinate ends at 0.5.
            clipped = uvMin + (uvMax - uvMin) * (end - p1) / (p2 - p1);
            p2 = end;
        }
        emit(p1, p2, clipped);
        // Tested after emitting, so a step of zero still gives one tile before the run stops.
        if (!(p1 + step > p1))
            break;
    }
}
} // namespace

Vector4 GetAdjustedBorders(Vector4 border, Rect rect)
{
    const Vector2 size = rect.get_size();
    for (int axis = 0; axis <= 1; ++axis)
    {
        const float sum = Component(border, axis) + Component(border, axis + 2);
        const float extent = axis == 0 ? size.x : size.y;
        // Borders wider than the rect shrink together and keep their proportion: 20 and 40 in an
        // extent of 30 become 10 and 20. The zero test keeps a negative extent without borders
        // from dividing by zero.
        if (extent < sum && sum != 0.0f)
        {
            const float ratio = extent / sum;
            Component(border, axis) *= ratio;
            Component(border, axis + 2) *= ratio;
        }
    }
    return border;
}

Vector4 GetDrawingDimensions(const DrawingInput& in, bool shouldPreserveAspect)
{
    const Vector4 p = in.sprite.shown ? in.sprite.padding : Vector4::get_zero();
    const Vector2 s = in.sprite.shown ? in.sprite.rect.get_size() : Vector2::get_zero();
    Rect r = in.rect;
    const float w = static_cast<float>(Mathf::RoundToInt(s.x));
    const float h = static_cast<float>(Mathf::RoundToInt(s.y));
    // Padding as fractions of the sprite's rounded size: width 100 with 10 on the left and 20 on
    // the right gives 0.1 and 0.8.
    const Vector4 f(p.x / w, p.y / h, (w - p.z) / w, (h - p.w) / h);
    if (shouldPreserveAspect && s.get_sqrMagnitude() > 0.0f)
    {
        const float spriteRatio = s.x / s.y;
        const float rectRatio = r.get_width() / r.get_height();
        // The rect shrinks along one axis until its ratio is the sprite's, and the pivot shares
        // out the freed space. A 200 by 200 rect with a 2 to 1 sprite keeps its width, drops to
        // height 100 and, with pivot 0.5, has its y raised by 50.
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = r.get_height();
            r.set_height(r.get_width() * (1.0f / spriteRatio));
            r.set_y(r.get_y() + (oldHeight - r.get_height()) * in.pivot.y);
        }
        else
        {
            const float oldWidth = r.get_width();
            r.set_width(r.get_height() * spriteRatio);
            r.set_x(r.get_x() + (oldWidth - r.get_width()) * in.pivot.x);
        }
    }
    return Vector4(r.get_x() + r.get_width() * f.x, r.get_y() + r.get_height() * f.y, r.get_x() + r.get_width() * f.z,
                   r.get_y() + r.get_height() * f.w);
}

// Corners go in the order SetWholeCorners uses, so quads from both paths wind alike.
void AddQuad(VertexList& list, UIVertex vert, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax)
{
    vert.position = Vector3(posMin.x, posMin.y, 0.0f);
    vert.uv0 = Vector2(uvMin.x, uvMin.y);
    list.Add(vert);
    vert.position = Vector3(posMin.x, posMax.y, 0.0f);
    vert.uv0 = Vector2(uvMin.x, uvMax.y);
    list.Add(vert);
    vert.position = Vector3(posMax.x, posMax.y, 0.0f);
    vert.uv0 = Vector2(uvMax.x, uvMax.y);
    list.Add(vert);
    vert.position = Vector3(posMax.x, posMin.y, 0.0f);
    vert.uv0 = Vector2(uvMax.x, uvMin.y);
    list.Add(vert);
}

void GenerateSimpleSprite(VertexList& list, const DrawingInput& in, bool preserveAspect)
{
    const Vector4 v = GetDrawingDimensions(in, preserveAspect);
    const Vector4 o = in.sprite.shown ? in.sprite.outerUV : Vector4::get_zero();
    AddQuad(list, Template(in), Vector2(v.x, v.y), Vector2(v.z, v.w), Vector2(o.x, o.y), Vector2(o.z, o.w));
}

void GenerateSlicedSprite(VertexList& list, const DrawingInput& in, Scratch scratch)
{
    if (!in.sprite.HasBorder())
    {
        GenerateSimpleSprite(list, in, false);
        return;
    }
    const Vector4 o = in.sprite.outerUV;
    const Vector4 i = in.sprite.innerUV;
    const Rect r = in.rect;
    // Sprite borders are scaled to the rect's units first and only then shrunk to fit it.
    const Vector4 b = GetAdjustedBorders(in.sprite.border / in.pixelsPerUnit, r);
    const Vector4 p = in.sprite.padding / in.pixelsPerUnit;

    Vector2* vs = scratch.vert;
    Vector2* uv = scratch.uv;
    // Four grid lines per axis: 0 and 3 are the outer edges inside the padding, 1 and 2 the inner
    // edges of the borders. Each vs[k] pairs with uv[k], and the loops below take x from one entry
    // and y from another to form the cells.
    vs[0] = Vector2(p.x, p.y);
    vs[3] = Vector2(r.get_width() - p.z, r.get_height() - p.w);
    vs[1] = Vector2(b.x, b.y);
    vs[2] = Vector2(r.get_width() - b.z, r.get_height() - b.w);
    for (int k = 0; k < 4; ++k)
    {
        vs[k].x += r.get_x();
        vs[k].y += r.get_y();
    }
    uv[0] = Vector2(o.x, o.y);
    uv[1] = Vector2(i.x, i.y);
    uv[2] = Vector2(i.z, i.w);
    uv[3] = Vector2(o.z, o.w);

    const UIVertex vert = Template(in);
    for (int x = 0; x < 3; ++x)
    {
        for (int y = 0; y < 3; ++y)
        {
            // Skipping the middle cell leaves 8 quads, 32 vertices, instead of 9 and 36.
            if (!in.fillCenter && x == 1 && y == 1)
                continue;
            AddQuad(list, vert, Vector2(vs[x].x, vs[y].y), Vector2(vs[x + 1].x, vs[y + 1].y), Vector2(uv[x].x, uv[y].y),
                    Vector2(uv[x + 1].x, uv[y + 1].y));
        }
    }
}

void GenerateTiledSprite(VertexList& list, const DrawingInput& in)
{
    const bool shown = in.sprite.shown;
    const Vector4 o = shown ? in.sprite.outerUV : Vector4::get_zero();
    const Vector4 i = shown ? in.sprite.innerUV : Vector4::get_zero();
    Vector4 b = shown ? in.sprite.border : Vector4::get_zero();
    const Vector2 s = shown ? in.sprite.rect.get_size() : Vector2(100.0f, 100.0f);

    const Rect r = in.rect;
    // Tile size comes from the sprite's full borders, so it must be taken before b is replaced by
    // the borders fitted to the rect. A 64 pixel sprite with 8 pixel borders at 1 pixel per unit
    // gives 48.
    float tileWidth = (s.x - b.x - b.z) / in.pixelsPerUnit;
    float tileHeight = (s.y - b.y - b.w) / in.pixelsPerUnit;
    b = GetAdjustedBorders(b / in.pixelsPerUnit, r);

    const Vector2 uvMin(i.x, i.y);
    const Vector2 uvMax(i.z, i.w);
    const float xMin = b.x;
    const float xMax = r.get_width() - b.z;
    const float yMin = b.y;
    const float yMax = r.get_height() - b.w;
    // Limits a run to about 100 tiles per axis, which bounds the vertex count. An extent of 5000
    // with tiles of 10 would need 500, so tiles become 50 long. Both axes are reset even if just
    // one was too long.
    if (xMax - xMin > tileWidth * 100.0f || yMax - yMin > tileHeight * 100.0f)
    {
        tileWidth = (xMax - xMin) / 100.0f;
        tileHeight = (yMax - yMin) / 100.0f;
    }

    const UIVertex vert = Template(in);
    const Vector2 origin = r.get_position();
    auto quad = [&](Vector2 posMin, Vector2 posMax, Vector2 quadUVMin, Vector2 quadUVMax) {
        AddQuad(list, vert, posMin + origin, posMax + origin, quadUVMin, quadUVMax);
    };

    if (in.fillCenter)
    {
        TileRun(yMin, yMax, tileHeight, uvMin.y, uvMax.y, [&](float y1, float y2, float clippedY) {
            TileRun(xMin, xMax, tileWidth, uvMin.x, uvMax.x, [&](float x1, float x2, float clippedX) {
                quad(Vector2(x1, y1), Vector2(x2, y2), uvMin, Vector2(clippedX, clippedY));
            });
        });
    }
    if (!in.sprite.HasBorder())
        return;

    // The side strips repeat with the centre's own vertical run, so tiles and clipping line up;
    // across the border they appear once.
    TileRun(yMin, yMax, tileHeight, uvMin.y, uvMax.y, [&](float y1, float y2, float clippedY) {
        quad(Vector2(0.0f, y1), Vector2(xMin, y2), Vector2(o.x, uvMin.y), Vector2(uvMin.x, clippedY));
        quad(Vector2(xMax, y1), Vector2(r.get_width(), y2), Vector2(uvMax.x, uvMin.y), Vector2(o.z, clippedY));
    });
    TileRun(xMin, xMax, tileWidth, uvMin.x, uvMax.x, [&](float x1, float x2, float clippedX) {
        quad(Vector2(x1, 0.0f), Vector2(x2, yMin), Vector2(uvMin.x, o.y), Vector2(clippedX, uvMin.y));
        quad(Vector2(x1, yMax), Vector2(x2, r.get_height()), Vector2(uvMin.x, uvMax.y), Vector2(clippedX, o.w));
    });
    quad(Vector2(0.0f, 0.0f), Vector2(xMin, yMin), Vector2(o.x, o.y), Vector2(uvMin.x, uvMin.y));
    quad(Vector2(xMax, 0.0f), Vector2(r.get_width(), yMin), Vector2(uvMax.x, o.y), Vector2(o.z, uvMin.y));
    quad(Vector2(0.0f, yMax), Vector2(xMin, r.get_height()), Vector2(o.x, uvMax.y), Vector2(uvMin.x, o.w));
    quad(Vector2(xMax, yMax), Vector2(r.get_width(), r.get_height()), Vector2(uvMax.x, uvMax.y), Vector2(o.z, o.w));
}

void GenerateFilledSprite(VertexList& list, const DrawingInput& in, Scratch scratch, bool preserveAspect)
{
    const float amount = in.fillAmount;
    if (amount < 0.001f)
        return;
    Vector4 v = GetDrawingDimensions(in, preserveAspect);
    Vector4 t = in.sprite.shown ? in.sprite.outerUV : Vector4::get_zero();
    const UIVertex vert = Template(in);

    if (in.fillMethod == ImageFillMethod::Horizontal || in.fillMethod == ImageFillMethod::Vertical)
    {
        // x components for horizontal, y for vertical; origin 1 keeps the far edge.
        const int low = in.fillMethod == ImageFillMethod::Horizontal ? 0 : 1;
        // References into v and t, so the cut below changes the quad itself. Position and texture
        // coordinate shrink by the same amount, which crops the picture instead of squeezing it: x
        // from 0 to 100 at 0.25 becomes 0 to 25, or 75 to 100 with origin 1.
        float& p0 = Component(v, low);
        float& p1 = Component(v, low + 2);
        float& t0 = Component(t, low);
        float& t1 = Component(t, low + 2);
        if (in.fillOrigin == 1)
        {
            t0 = t1 - (t1 - t0) * amount;
            p0 = p1 - (p1 - p0) * amount;
        }
        else
        {
            t1 = t0 + (t1 - t0) * amount;
            p1 = p0 + (p1 - p0) * amount;
        }
    }

    Vector2* xy = scratch.xy;
    Vector2* uv = scratch.fillUV;
    SetWholeCorners(xy, v);
    SetWholeCorners(uv, t);

    const bool radial = in.fillMethod == ImageFillMethod::Radial90 || in.fillMethod == ImageFillMethod::Radial180 ||
                        in.fillMethod == ImageFillMethod::Radial360;
    // A full radial fill skips the cutting and is emitted as one whole quad at the end.
    if (amount < 1.0f && radial)
    {
        const int32_t origin = RadialOrigin(in.fillOrigin);
        if (in.fillMethod == ImageFillMethod::Radial90)
        {
            if (RadialCut(xy, uv, amount, in.fillClockwise, origin))
                EmitPiece(list, vert, xy, uv);
            return;
        }
        if (in.fillMethod == ImageFillMethod::Radial180)
        {
            // Each half is cut around the middle of one edge: origins 0 and 2 split the quad along
            // x, 1 and 3 along y.
            for (int side = 0; side < 2; ++side)
            {
                const int odd = origin > 1 ? 1 : 0;
                float fx0 = 0.0f, fx1 = 1.0f, fy0 = 0.0f, fy1 = 1.0f;
                if (origin == 0 || origin == 2)
                {
                    fx0 = side == odd ? 0.0f : 0.5f;
                    fx1 = side == odd ? 0.5f : 1.0f;
                }
                else
                {
                    fy0 = side == odd ? 0.5f : 0.0f;
                    fy1 = side == odd ? 1.0f : 0.5f;
                }
                SetPieceCorners(xy, v, fx0, fx1, fy0, fy1);
                SetPieceCorners(uv, t, fx0, fx1, fy0, fy1);
                // Doubling gives each half its own share after clamping: 0.75 clockwise is 1.5 and
                // 0.5, so side 0 is full and side 1 half filled. The other direction fills side 1
                // first.
                const float value = in.fillClockwise ? amount * 2.0f - static_cast<float>(side)
                                                     : amount * 2.0f - static_cast<float>(1 - side);
                // The corner chosen is one both halves share. For origin 0, corner 3 of the low
                // half and corner 0 of the high half are the same point.
                if (RadialCut(xy, uv, Mathf::Clamp01(value), in.fillClockwise, (side + origin + 3) % 4))
                    EmitPiece(list, vert, xy, uv);
            }
            return;
        }
        // Four quarters, each cut around the centre, which is corner + 2 of that quarter.
        // Clockwise with origin 0 and amount 0.6 the shares are 2.4, 1.4, 0.4 and -0.6, clamped to
        // 1, 1, 0.4 and 0: two quarters are whole, one is cut and the last is not emitted.
        for (int corner = 0; corner < 4; ++corner)
        {
            const float fx0 = corner < 2 ? 0.0f : 0.5f;
            const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
            SetPieceCorners(xy, v, fx0, fx0 + 0.5f, fy0, fy0 + 0.5f);
            SetPieceCorners(uv, t, fx0, fx0 + 0.5f, fy0, fy0 + 0.5f);
            const int k = (corner + origin) % 4;
            const float value =
                in.fillClockwise ? amount * 4.0f - static_cast<float>(k) : amount * 4.0f - static_cast<float>(3 - k);
            if (RadialCut(xy, uv, Mathf::Clamp01(value), in.fillClockwise, (corner + 2) % 4))
                EmitPiece(list, vert, xy, uv);
        }
        return;
    }
    EmitPiece(list, vert, xy, uv);
}

void Generate(VertexList& list, const DrawingInput& in, Scratch scratch)
{
    switch (in.type)
    {
    case ImageType::Simple: GenerateSimpleSprite(list, in, in.preserveAspect); break;
    case ImageType::Sliced: GenerateSlicedSprite(list, in, scratch); break;
    case ImageType::Tiled: GenerateTiledSprite(list, in); break;
    case ImageType::Filled: GenerateFilledSprite(list, in, scratch, in.preserveAspect); break;
    default: break;
    }
}

// Turns a fill share into an angle and cuts positions and texture coordinates alike, so the
// picture is not distorted. False means there is nothing to draw, and the callers then emit no
// piece.
bool RadialCut(Vector2* xy, Vector2* uv, float fill, bool invert, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    corner = RadialOrigin(corner);
    // Going round the quad, the edge from a corner to the next alternates between y and x, so odd
    // corners flip the flag to keep one turning direction.
    if ((corner & 1) == 1)
        invert = !invert;
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    if (invert)
        angle = 1.0f - angle;
    // A full share is a quarter turn in radians, so 0.5 is 45 degrees.
    angle *= 1.5707964f;
    const float cos = std::cos(angle);
    const float sin = std::sin(angle);
    RadialCut(xy, cos, sin, invert, corner);
    RadialCut(uv, cos, sin, invert, corner);
    return true;
}

// Moves corners so the quad ends at a ray from i0, which stays in place. Dividing by the larger of
// cos and sin puts the ray's end on the quad's edge. For a unit square, corner 0, not inverted, at
// 30 degrees, sin becomes 0.577 and cos 1, so i1 and i2 meet at (1, 0.577) and i3 stays at (1, 0),
// leaving a triangle.
void RadialCut(Vector2* xy, float cos, float sin, bool invert, int32_t corner)
{
    corner = RadialOrigin(corner);
    const int i0 = corner;
    const int i1 = (corner + 1) % 4;
    const int i2 = (corner + 2) % 4;
    const int i3 = (corner + 3) % 4;
    // Odd corners have the x and y roles exchanged, since there i1 differs from i0 in x and not in
    // y.
    if ((corner & 1) == 1)
    {
        if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i2].x = xy[i1].x;
            }
        }
        else if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i3].y = xy[i2].y;
            }
        }
        else
        {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (!invert)
            xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        else
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        return;
    }
    if (cos > sin)
    {
        sin /= cos;
        cos = 1.0f;
        if (!invert)
        {
            // Changes only the y of i2; the last step reads its x, so it still spans the full
            // width.
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
            xy[i2].y = xy[i1].y;
        }
    }
    else if (sin > cos)
    {
        cos /= sin;
        sin = 1.0f;
        if (invert)
        {
            xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
            xy[i3].x = xy[i2].x;
        }
    }
    else
    {
        cos = 1.0f;
        sin = 1.0f;
    }
    if (invert)
        xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
    else
        xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
}

// Undoes the layout of a sliced or tiled image axis by axis: a holds the borders as drawn in the
// rect, b as they are in the sprite. A value within the near border stays as it is.
Vector2 MapCoordinate(Vector2 local, Rect rect, ImageType type, Rect spriteRect, Vector4 spriteBorder, float pixelsPerUnit)
{
    if (type == ImageType::Sliced || type == ImageType::Tiled)
    {
        Vector4 a = GetAdjustedBorders(spriteBorder / pixelsPerUnit, rect);
        Vector4 b = spriteBorder;
        Vector2 rectSize = rect.get_size();
        Vector2 spriteSize = spriteRect.get_size();
        for (int i = 0; i <= 1; ++i)
        {
            float& value = Axis(local, i);
            if (!(value > Component(a, i)))
                continue;
            const float size = Axis(rectSize, i);
            const float spriteExtent = Axis(spriteSize, i);
            if (size - value > Component(a, i + 2))
            {
                if (type == ImageType::Sliced)
                {
                    // The stretched middle is scaled back: size 200, borders of 10 and a sprite of
                    // 50 turn 100 into 25.
                    const float f = Mathf::InverseLerp(Component(a, i), size - Component(a, i + 2), value);
                    value = Mathf::Lerp(Component(b, i), spriteExtent - Component(b, i + 2), f);
                }
                else
                {
                    // The middle repeats, so the offset wraps by the sprite's length between its
                    // borders: with the same sizes, 105 is 95 past the border, wraps by 30 to 5
                    // and gives 15.
                    value = Mathf::Repeat(value - Component(a, i), spriteExtent - Component(b, i) - Component(b, i + 2)) +
                            Component(b, i);
                }
            }
            else
            {
                // The far border keeps its distance from the far edge: 195 of 200 becomes 45 of
                // 50.
                value -= size - spriteExtent;
            }
        }
        return local;
    }
    // The remaining types scale in proportion over the whole rect, with borders ignored.
    return Vector2(local.x * spriteRect.get_width() / rect.get_width(), local.y * spriteRect.get_height() / rect.get_height());
}
} // namespace QuarnEngine::UI::ImageGeometry
