// The native GUI style record: eight states, four rectangle offsets, font and text settings. The
// record, its defaults, copies and stored form are compiled below the scripting back end (script
// fields of style type serialize through it); drawing and measuring (GUIStyleDraw.cpp,
// GUIStyleMeasure.cpp) belong to the GUI library above it.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFlags.h"

class Object;
class Texture2D;
class Font;
struct GUIState;
struct GUIContent;
class TextMeshGenerator2;
class ITextFont;
struct UTF16String;
template<class T> struct RectT;
typedef RectT<float> Rectf;

enum ImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

// The texture and font references are stored under their own type names; the record sits below
// both classes, so the stored form goes through a reference of the same layout. Reading checks no
// class: a reference to an object of another class still resolves as null through the typed PPtr.
template<class TransferFunction, class T>
void TransferTypedReference(TransferFunction& transfer, PPtr<T>& reference, const char* name, const char* typeName)
{
    static_assert(sizeof(PPtr<T>) == sizeof(PPtr<Object>), "references differ only in their class");
    transfer.TransferWithTypeString(*reinterpret_cast<PPtr<Object>*>(&reference), name, typeName);
}

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }
};

struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);

    static const char* GetTypeString() { return "GUIStyleState"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferTypedReference(transfer, m_Background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    enum { kStateCount = 8, kOffsetCount = 4 };

    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    PPtr<Font> m_Font;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0.0f, 0.0f);
    Vector2f m_ClipOffset = Vector2f(0.0f, 0.0f);
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    GUIStyleState& GetState(int index) { return (&m_Normal)[index]; }

    // ---- Drawing (GUIStyleDraw.cpp, the GUI library): only while a repaint paints.
    // Works out hover, active and focus for the control and draws; sets the tooltips.
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on);
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    // The state to draw; never null.
    GUIStyleState* GetGUIStyleState(GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void DrawBackground(GUIState& state, const Rectf& rect, GUIStyleState* chosen);
    void DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyleState* chosen);
    static void CalcContentRects(const Rectf& contentRect, const Vector2f& imageSize, const Vector2f& textSize,
                                 Rectf& imageRect, Rectf& textRect, float& contentWidth, float& contentHeight,
                                 int imagePosition, int alignment, const Vector2f& contentOffset);
    void RenderText(const Rectf& textRect, TextMeshGenerator2& generator);
    // The cached layout of the content's text in the padded rectangle, or null.
    TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color);
    // The same in the normal state's tinted colour (measuring).
    TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content);
    // The font to use: the style's own, the default GUI font, else the built-in one (null: none).
    ITextFont* GetCurrentFont();

    // ---- Measuring (GUIStyleMeasure.cpp).
    Vector2f CalcSize(const GUIContent& content);
    float CalcHeight(const GUIContent& content, float width);
    void CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth);
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int cursorStringIndex);
    float GetLineHeight();

    // A font object; null takes the built-in "Arial.ttf".
    static void SetDefaultFont(Object* font);
    static ITextFont* GetBuiltinFont();
    // Loads the clip-texture matrix that cuts drawing at the rectangle.
    static void SetGUIClipRect(const Rectf& rect);
    static void SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf& rect);

    static const char* GetTypeString() { return "GUIStyle"; }
    static constexpr bool kMightContainPPtr = true;

    // The stored order differs from the member order: size, style and alignment come together.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        GUIStyleState* states[kStateCount] = {&m_Normal, &m_Hover, &m_Active, &m_Focused,
                                              &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
        static const char* const kStateNames[kStateCount] = {"m_Normal", "m_Hover", "m_Active", "m_Focused",
                                                             "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        for (int i = 0; i < kStateCount; ++i)
            transfer.Transfer(*states[i], kStateNames[i]);
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        TransferTypedReference(transfer, m_Font, "m_Font", "PPtr<Font>");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
