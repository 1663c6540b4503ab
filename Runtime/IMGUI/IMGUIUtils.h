#pragma once
// The natively implemented controls, the event filters every control uses, and the cached text
// layout of a content drawn with a style's settings.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

struct GUIContent;
struct GUIState;
struct InputEvent;
class GUIStyle;
class ITextFont;
class TextMeshGenerator2;

namespace IMGUI
{
// The hint of native buttons' control ids.
const int kButtonHint = 2001146706;

// The type a control should see, without regard to any control: presses and drags outside the top
// clip are ignored; with the GUI disabled only Repaint, Layout and Used pass.
int GetEventType(GUIState& state, const InputEvent& event);
// The same considering the hot control and keyboard control.
int GetEventTypeForControl(GUIState& state, const InputEvent& event, int controlID);
// True when clicked.
bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style, int controlID);
bool GUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
void GUILabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);

// Null when the text is not drawn (a wrapped image-only content). With word wrap the text wraps at
// the rectangle's width, less the scaled image for an image on the left.
TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, ITextFont* font, int anchor, bool wordWrap,
                                 bool richText, ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition);
} // namespace IMGUI
