// QuarnEngine.GUIStyle, GUIStyleState, RectOffset and GUIContent: the script side's GUI looks. The
// first three wrap native records (m_Ptr): a wrapper made by its own constructor owns its record and
// frees it when finalised; a wrapper made for part of a style borrows it and keeps the style, hence
// its record, alive. GUIContent is a plain object the internal calls convert when they need it.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class Texture;
class Texture2D;
class Font;
class GUIStyle;

enum class ImagePosition : int32_t
{
    ImageLeft = 0,
    ImageAbove = 1,
    ImageOnly = 2,
    TextOnly = 3,
};

class GUIContent : public System::Object
{
    OXBIND_CLASS(GUIContent, System::Object)
public:
    GUIContent();
    explicit GUIContent(Ref<System::String> text);
    explicit GUIContent(Ref<GUIContent> src);

    Ref<System::String> m_Text;
    Ref<Texture> m_Image;
    Ref<System::String> m_Tooltip;

    Ref<System::String> get_text() { return m_Text; }
    void set_text(Ref<System::String> value) { m_Text = value; }

    static Ref<GUIContent> none;
    static Ref<GUIContent> Temp(Ref<System::String> text);
    static Ref<GUIContent> Temp(Ref<Texture> image);
    static void ClearStaticCache();
    // The class constructor: the shared contents.
    static void StaticConstructor();

private:
    static Ref<GUIContent> s_Text;
    static Ref<GUIContent> s_Image;
    static Ref<GUIContent> s_TextImage;
};

class GUIStyleState : public System::Object
{
    OXBIND_CLASS(GUIStyleState, System::Object)
public:
    GUIStyleState();
    GUIStyleState(Ref<GUIStyle> sourceStyle, void* source);

    void* m_Ptr = nullptr;
    Ref<GUIStyle> m_SourceStyle;
    Ref<Texture2D> m_BackgroundInternal;

    void set_background(Ref<Texture2D> value);
    void set_textColor(Color value);
    void RefreshAssetReference();
    void Finalize() override;

private:
    void Init();
    void Cleanup();
    Ref<Texture2D> GetBackgroundInternal();
    void SetBackgroundInternal(Ref<Texture2D> value);
    void INTERNAL_set_textColor(Color& value);
};

class RectOffset : public System::Object
{
    OXBIND_CLASS(RectOffset, System::Object)
public:
    RectOffset();
    RectOffset(Ref<GUIStyle> sourceStyle, void* source);
    RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom);

    void* m_Ptr = nullptr;
    Ref<GUIStyle> m_SourceStyle;

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();
    Rect Remove(Rect rect);
    Ref<System::String> ToString() override;
    void Finalize() override;

private:
    void Init();
    void Cleanup();
    static Rect INTERNAL_CALL_Remove(Ref<RectOffset> self, Rect& rect);
};

// Passed by reference to the flag form of drawing.
struct Internal_DrawArguments
{
    void* target = nullptr;
    Rect position;
    int32_t isHover = 0;
    int32_t isActive = 0;
    int32_t on = 0;
    int32_t hasKeyboardFocus = 0;

    OXBIND_STRUCT(Internal_DrawArguments)
};

class GUIStyle : public System::Object
{
    OXBIND_CLASS(GUIStyle, System::Object)
public:
    GUIStyle();

    void* m_Ptr = nullptr;
    Ref<GUIStyleState> m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    Ref<RectOffset> m_Border, m_Padding, m_Margin, m_Overflow;
    Ref<Font> m_FontInternal;

    Ref<System::String> get_name();
    void set_name(Ref<System::String> value);
    Ref<GUIStyleState> get_normal() { return State(m_Normal, 0); }
    Ref<GUIStyleState> get_hover() { return State(m_Hover, 1); }
    Ref<GUIStyleState> get_active() { return State(m_Active, 2); }
    Ref<GUIStyleState> get_focused() { return State(m_Focused, 3); }
    Ref<GUIStyleState> get_onNormal() { return State(m_OnNormal, 4); }
    Ref<GUIStyleState> get_onHover() { return State(m_OnHover, 5); }
    Ref<GUIStyleState> get_onActive() { return State(m_OnActive, 6); }
    Ref<GUIStyleState> get_onFocused() { return State(m_OnFocused, 7); }
    Ref<RectOffset> get_border() { return Offset(m_Border, 0); }
    Ref<RectOffset> get_margin() { return Offset(m_Margin, 1); }
    Ref<RectOffset> get_padding() { return Offset(m_Padding, 2); }
    void set_margin(Ref<RectOffset> value);

    ImagePosition get_imagePosition();
    void set_alignment(TextAnchor value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    void set_contentOffset(Vector2 value);
    float get_fixedWidth();
    float get_fixedHeight();
    void set_fixedHeight(float value);
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    void set_fontSize(int32_t value);
    void set_fontStyle(FontStyle value);
    float get_lineHeight();
    bool get_isHeightDependantOnWidth();

    Vector2 CalcSize(Ref<GUIContent> content);
    float CalcHeight(Ref<GUIContent> content, float width);
    void CalcMinMaxWidth(Ref<GUIContent> content, float* minWidth, float* maxWidth);
    Vector2 GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex);
    void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, Ref<GUIContent> content, int32_t controlID);
    void Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on);
    static void SetDefaultFont(Ref<Font> font);
    void CreateObjectReferences();
    static Ref<GUIStyle> get_none();
    Ref<System::String> ToString() override;
    // The style of the name in the current skin; without one, the skin's error style (logged).
    static Ref<GUIStyle> op_Implicit(Ref<System::String> str);
    void Finalize() override;

private:
    Ref<GUIStyleState> State(Ref<GUIStyleState>& cached, int32_t index);
    Ref<RectOffset> Offset(Ref<RectOffset>& cached, int32_t index);
    void Init();
    void Cleanup();
    // The internal calls: the style's own, and those of its native record (m_Ptr).
    void* GetStyleStatePtr(int32_t index);
    void* GetRectOffsetPtr(int32_t index);
    void AssignRectOffset(int32_t index, void* srcRectOffset);
    void INTERNAL_set_contentOffset(Vector2& value);
    Ref<Font> GetFontInternal();
    static float Internal_GetLineHeight(void* target);
    static void Internal_Draw(Ref<GUIContent> content, Internal_DrawArguments& arguments);
    static void INTERNAL_CALL_Internal_Draw2(void* target, Rect& position, Ref<GUIContent> content, int32_t controlID, bool on);
    static void INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, Rect& position, Ref<GUIContent> content,
                                                              int32_t cursorStringIndex, Vector2& ret);
    static void Internal_CalcSize(void* target, Ref<GUIContent> content, Vector2& ret);
    static float Internal_CalcHeight(void* target, Ref<GUIContent> content, float width);
    static void Internal_CalcMinMaxWidth(void* target, Ref<GUIContent> content, float& minWidth, float& maxWidth);
    static Ref<GUIStyle> s_None;
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::ImagePosition)
