// The vertices of an image's four drawing types and its raycast coordinate mapping, over plain
// records: what Image reads of its sprite, rect transform and settings is gathered into a
// DrawingInput by the caller, so the arithmetic runs (and is tested) without a scene.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/UIVertex.h"

namespace QuarnEngine::UI
{
// Image.Type, Image.FillMethod and the origins (Image declares them as its nested names).
enum class ImageType : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3
};

enum class ImageFillMethod : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4
};

enum class ImageOriginHorizontal : int32_t
{
    Left = 0,
    Right = 1
};

enum class ImageOriginVertical : int32_t
{
    Bottom = 0,
    Top = 1
};

enum class ImageOrigin90 : int32_t
{
    BottomLeft = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomRight = 3
};

enum class ImageOrigin180 : int32_t
{
    Bottom = 0,
    Left = 1,
    Top = 2,
    Right = 3
};

enum class ImageOrigin360 : int32_t
{
    Bottom = 0,
    Right = 1,
    Top = 2,
    Left = 3
};
} // namespace QuarnEngine::UI

namespace QuarnEngine::UI::ImageGeometry
{
using VertexList = System::Collections::Generic::List<UIVertex>;

// What the generators read of the shown sprite, in texture pixels; all zero when none is shown.
struct SpriteMeasures
{
    bool shown = false;
    Rect rect;
    Vector4 border;
    Vector4 padding;
    Vector4 outerUV;
    Vector4 innerUV;
    bool HasBorder() const { return shown && border.get_sqrMagnitude() > 0.0f; }
};

struct DrawingInput
{
    SpriteMeasures sprite;
    Rect rect;     // the graphic's pixel-adjusted rect
    Vector2 pivot; // of its rect transform
    float pixelsPerUnit = 1.0f;
    Color32 color;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    ImageFillMethod fillMethod = ImageFillMethod::Radial360;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    int32_t fillOrigin = 0;
};

// The class-wide scratch corners the image shares between generations (four each).
struct Scratch
{
    Vector2* vert;
    Vector2* uv;
    Vector2* xy;
    Vector2* fillUV;
};

// Borders that do not fit the rect shrink in proportion, per axis.
Vector4 GetAdjustedBorders(Vector4 border, Rect rect);
// (xMin, yMin, xMax, yMax) of the drawn area.
Vector4 GetDrawingDimensions(const DrawingInput& in, bool shouldPreserveAspect);
void AddQuad(VertexList& list, UIVertex vert, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax);

void GenerateSimpleSprite(VertexList& list, const DrawingInput& in, bool preserveAspect);
void GenerateSlicedSprite(VertexList& list, const DrawingInput& in, Scratch scratch);
void GenerateTiledSprite(VertexList& list, const DrawingInput& in);
void GenerateFilledSprite(VertexList& list, const DrawingInput& in, Scratch scratch, bool preserveAspect);
// By in.type; the caller handles "no sprite shown".
void Generate(VertexList& list, const DrawingInput& in, Scratch scratch);

// Cuts one four-corner piece of a radial fill; false when it is left out.
bool RadialCut(Vector2* xy, Vector2* uv, float fill, bool invert, int32_t corner);
void RadialCut(Vector2* xy, float cos, float sin, bool invert, int32_t corner);

// A point relative to the drawn rect's lower-left corner, in sprite pixels relative to the sprite's
// rectangle; spriteRect and spriteBorder are those of the image's own sprite.
Vector2 MapCoordinate(Vector2 local, Rect rect, ImageType type, Rect spriteRect, Vector4 spriteBorder, float pixelsPerUnit);
} // namespace QuarnEngine::UI::ImageGeometry
