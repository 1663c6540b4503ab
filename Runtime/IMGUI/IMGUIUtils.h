#pragma once
// The cached text layout of a content drawn with a style's settings.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

struct GUIContent;
class ITextFont;
class TextMeshGenerator2;

namespace IMGUI
{
// Null when the text is not drawn (a wrapped image-only content). With word wrap the text wraps at
// the rectangle's width, less the scaled image for an image on the left.
TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, ITextFont* font, int anchor, bool wordWrap,
                                 bool richText, ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition);
} // namespace IMGUI
