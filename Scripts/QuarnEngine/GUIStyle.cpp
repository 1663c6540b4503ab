#include "Scripts/QuarnEngine/GUIStyle.h"

#include <cmath>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/QuarnString.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace QuarnEngine
{
namespace
{
void EnsureContentStatics();
} // namespace

// ---- GUIContent -----------------------------------------------------------------------------------

Ref<GUIContent> GUIContent::none;
Ref<GUIContent> GUIContent::s_Text;
Ref<GUIContent> GUIContent::s_Image;
Ref<GUIContent> GUIContent::s_TextImage;

GUIContent::GUIContent() : m_Text(String::get_Empty()), m_Tooltip(String::get_Empty()) {}

GUIContent::GUIContent(Ref<String> text) : GUIContent()
{
    m_Text = text;
}

GUIContent::GUIContent(Ref<GUIContent> src) : GUIContent()
{
    m_Text = src->m_Text;
    m_Image = src->m_Image;
    m_Tooltip = src->m_Tooltip;
}

void GUIContent::StaticConstructor()
{
    none = Oxbind::New<GUIContent>(String::get_Empty());
    s_Text = Oxbind::New<GUIContent>();
    s_Image = Oxbind::New<GUIContent>();
    s_TextImage = Oxbind::New<GUIContent>();
}

namespace
{
void EnsureContentStatics()
{
    if (GUIContent::none == nullptr)
        GUIContent::StaticConstructor();
}
} // namespace

Ref<GUIContent> GUIContent::Temp(Ref<String> text)
{
    EnsureContentStatics();
    s_Text->m_Text = text;
    return s_Text;
}

Ref<GUIContent> GUIContent::Temp(Ref<Texture> image)
{
    EnsureContentStatics();
    s_Image->m_Image = image;
    return s_Image;
}

void GUIContent::ClearStaticCache()
{
    EnsureContentStatics();
    s_Text->m_Text = nullptr;
    s_Image->m_Image = nullptr;
    s_TextImage->m_Text = nullptr;
    s_TextImage->m_Image = nullptr;
}

// ---- GUIStyleState --------------------------------------------------------------------------------

GUIStyleState::GUIStyleState()
{
    Init();
}

GUIStyleState::GUIStyleState(Ref<GUIStyle> sourceStyle, void* source) : m_Ptr(source), m_SourceStyle(sourceStyle)
{
    m_BackgroundInternal = GetBackgroundInternal();
}

void GUIStyleState::Init() { ICalls::GUIStyleState_Init(this); }
void GUIStyleState::Cleanup() { ICalls::GUIStyleState_Cleanup(this); }

void GUIStyleState::Finalize()
{
    // The base finaliser runs whatever the release does.
    struct BaseFinalizer
    {
        GUIStyleState* self;
        ~BaseFinalizer() { self->System::Object::Finalize(); }
    } base{this};
    if (m_SourceStyle == nullptr)
        Cleanup();
}

void GUIStyleState::set_background(Ref<Texture2D> value)
{
    SetBackgroundInternal(value);
    m_BackgroundInternal = value;
}

void GUIStyleState::set_textColor(Color value)
{
    INTERNAL_set_textColor(value);
}

void GUIStyleState::RefreshAssetReference()
{
    m_BackgroundInternal = GetBackgroundInternal();
}

Ref<Texture2D> GUIStyleState::GetBackgroundInternal() { return ICalls::GUIStyleState_GetBackgroundInternal(this); }
void GUIStyleState::SetBackgroundInternal(Ref<Texture2D> value) { ICalls::GUIStyleState_SetBackgroundInternal(this, value.Get()); }
void GUIStyleState::INTERNAL_set_textColor(Color& value) { ICalls::GUIStyleState_INTERNAL_set_textColor(this, &value); }

// ---- RectOffset -----------------------------------------------------------------------------------

RectOffset::RectOffset()
{
    Init();
}

RectOffset::RectOffset(Ref<GUIStyle> sourceStyle, void* source) : m_Ptr(source), m_SourceStyle(sourceStyle) {}

RectOffset::RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    Init();
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

void RectOffset::Init() { ICalls::RectOffset_Init(this); }
void RectOffset::Cleanup() { ICalls::RectOffset_Cleanup(this); }

void RectOffset::Finalize()
{
    // The base finaliser runs whatever the release does.
    struct BaseFinalizer
    {
        RectOffset* self;
        ~BaseFinalizer() { self->System::Object::Finalize(); }
    } base{this};
    if (m_SourceStyle == nullptr)
        Cleanup();
}

int32_t RectOffset::get_left() { return ICalls::RectOffset_get_left(this); }
void RectOffset::set_left(int32_t value) { ICalls::RectOffset_set_left(this, value); }
int32_t RectOffset::get_right() { return ICalls::RectOffset_get_right(this); }
void RectOffset::set_right(int32_t value) { ICalls::RectOffset_set_right(this, value); }
int32_t RectOffset::get_top() { return ICalls::RectOffset_get_top(this); }
void RectOffset::set_top(int32_t value) { ICalls::RectOffset_set_top(this, value); }
int32_t RectOffset::get_bottom() { return ICalls::RectOffset_get_bottom(this); }
void RectOffset::set_bottom(int32_t value) { ICalls::RectOffset_set_bottom(this, value); }
int32_t RectOffset::get_horizontal() { return ICalls::RectOffset_get_horizontal(this); }
int32_t RectOffset::get_vertical() { return ICalls::RectOffset_get_vertical(this); }

Rect RectOffset::Remove(Rect rect)
{
    return INTERNAL_CALL_Remove(this, rect);
}

Rect RectOffset::INTERNAL_CALL_Remove(Ref<RectOffset> self, Rect& rect)
{
    return ICalls::RectOffset_INTERNAL_CALL_Remove(self.Get(), &rect);
}

Ref<String> RectOffset::ToString()
{
    return QuarnString::Format(String::New("RectOffset (l:{0} r:{1} t:{2} b:{3})"),
                               Oxbind::Array<System::Object>::New({Oxbind::Box(get_left()), Oxbind::Box(get_right()),
                                                                   Oxbind::Box(get_top()), Oxbind::Box(get_bottom())}));
}

// ---- GUIStyle -------------------------------------------------------------------------------------

Ref<GUIStyle> GUIStyle::s_None;

GUIStyle::GUIStyle()
{
    Init();
}

void GUIStyle::Init() { ICalls::GUIStyle_Init(this); }
void GUIStyle::Cleanup() { ICalls::GUIStyle_Cleanup(this); }

void GUIStyle::Finalize()
{
    // The base finaliser runs whatever the release does.
    struct BaseFinalizer
    {
        GUIStyle* self;
        ~BaseFinalizer() { self->System::Object::Finalize(); }
    } base{this};
    Cleanup();
}

Ref<GUIStyleState> GUIStyle::State(Ref<GUIStyleState>& cached, int32_t index)
{
    if (cached == nullptr)
        cached = Oxbind::New<GUIStyleState>(Ref<GUIStyle>(this), GetStyleStatePtr(index));
    return cached;
}

Ref<RectOffset> GUIStyle::Offset(Ref<RectOffset>& cached, int32_t index)
{
    if (cached == nullptr)
        cached = Oxbind::New<RectOffset>(Ref<GUIStyle>(this), GetRectOffsetPtr(index));
    return cached;
}

void GUIStyle::set_margin(Ref<RectOffset> value)
{
    AssignRectOffset(1, value->m_Ptr);
}

Ref<String> GUIStyle::get_name() { return ICalls::GUIStyle_get_name(this); }
void GUIStyle::set_name(Ref<String> value) { ICalls::GUIStyle_set_name(this, value.Get()); }
ImagePosition GUIStyle::get_imagePosition() { return ICalls::GUIStyle_get_imagePosition(this); }
void GUIStyle::set_alignment(TextAnchor value) { ICalls::GUIStyle_set_alignment(this, value); }
bool GUIStyle::get_wordWrap() { return ICalls::GUIStyle_get_wordWrap(this); }
void GUIStyle::set_wordWrap(bool value) { ICalls::GUIStyle_set_wordWrap(this, value); }
void GUIStyle::set_contentOffset(Vector2 value) { INTERNAL_set_contentOffset(value); }
float GUIStyle::get_fixedWidth() { return ICalls::GUIStyle_get_fixedWidth(this); }
float GUIStyle::get_fixedHeight() { return ICalls::GUIStyle_get_fixedHeight(this); }
void GUIStyle::set_fixedHeight(float value) { ICalls::GUIStyle_set_fixedHeight(this, value); }
bool GUIStyle::get_stretchWidth() { return ICalls::GUIStyle_get_stretchWidth(this); }
void GUIStyle::set_stretchWidth(bool value) { ICalls::GUIStyle_set_stretchWidth(this, value); }
bool GUIStyle::get_stretchHeight() { return ICalls::GUIStyle_get_stretchHeight(this); }
void GUIStyle::set_stretchHeight(bool value) { ICalls::GUIStyle_set_stretchHeight(this, value); }
void GUIStyle::set_fontSize(int32_t value) { ICalls::GUIStyle_set_fontSize(this, value); }
void GUIStyle::set_fontStyle(FontStyle value) { ICalls::GUIStyle_set_fontStyle(this, value); }

float GUIStyle::get_lineHeight()
{
    // Halves away from zero.
    return std::round(Internal_GetLineHeight(m_Ptr));
}

bool GUIStyle::get_isHeightDependantOnWidth()
{
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}

Vector2 GUIStyle::CalcSize(Ref<GUIContent> content)
{
    Vector2 size;
    Internal_CalcSize(m_Ptr, content, size);
    return size;
}

float GUIStyle::CalcHeight(Ref<GUIContent> content, float width)
{
    return Internal_CalcHeight(m_Ptr, content, width);
}

void GUIStyle::CalcMinMaxWidth(Ref<GUIContent> content, float* minWidth, float* maxWidth)
{
    Internal_CalcMinMaxWidth(m_Ptr, content, *minWidth, *maxWidth);
}

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex)
{
    Vector2 result(0.0f, 0.0f);
    INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, position, content, cursorStringIndex, result);
    return result;
}

void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    EnsureContentStatics();
    Internal_DrawArguments arguments;
    arguments.target = m_Ptr;
    arguments.position = position;
    arguments.isHover = isHover ? 1 : 0;
    arguments.isActive = isActive ? 1 : 0;
    arguments.on = on ? 1 : 0;
    arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
    Internal_Draw(GUIContent::none, arguments);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID)
{
    Draw(position, content, controlID, false);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    if (content == nullptr)
    {
        Debug::LogError(String::New("Style.Draw may not be called with GUIContent that is null."));
        return;
    }
    INTERNAL_CALL_Internal_Draw2(m_Ptr, position, content, controlID, on);
}

void GUIStyle::SetDefaultFont(Ref<Font> font)
{
    ICalls::GUIStyle_SetDefaultFont(font.Get());
}

void* GUIStyle::GetStyleStatePtr(int32_t index) { return reinterpret_cast<void*>(ICalls::GUIStyle_GetStyleStatePtr(this, index)); }
void* GUIStyle::GetRectOffsetPtr(int32_t index) { return reinterpret_cast<void*>(ICalls::GUIStyle_GetRectOffsetPtr(this, index)); }

void GUIStyle::AssignRectOffset(int32_t index, void* srcRectOffset)
{
    ICalls::GUIStyle_AssignRectOffset(this, index, reinterpret_cast<intptr_t>(srcRectOffset));
}

void GUIStyle::INTERNAL_set_contentOffset(Vector2& value) { ICalls::GUIStyle_INTERNAL_set_contentOffset(this, &value); }
Ref<Font> GUIStyle::GetFontInternal() { return ICalls::GUIStyle_GetFontInternal(this); }
float GUIStyle::Internal_GetLineHeight(void* target) { return ICalls::GUIStyle_Internal_GetLineHeight(reinterpret_cast<intptr_t>(target)); }

void GUIStyle::Internal_Draw(Ref<GUIContent> content, Internal_DrawArguments& arguments)
{
    ICalls::GUIStyle_Internal_Draw(content.Get(), &arguments);
}

void GUIStyle::INTERNAL_CALL_Internal_Draw2(void* target, Rect& position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    ICalls::GUIStyle_INTERNAL_CALL_Internal_Draw2(reinterpret_cast<intptr_t>(target), &position, content.Get(), controlID, on);
}

void GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, Rect& position, Ref<GUIContent> content,
                                                             int32_t cursorStringIndex, Vector2& ret)
{
    ICalls::GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(reinterpret_cast<intptr_t>(target), &position, content.Get(),
                                                                   cursorStringIndex, &ret);
}

void GUIStyle::Internal_CalcSize(void* target, Ref<GUIContent> content, Vector2& ret)
{
    ICalls::GUIStyle_Internal_CalcSize(reinterpret_cast<intptr_t>(target), content.Get(), &ret);
}

float GUIStyle::Internal_CalcHeight(void* target, Ref<GUIContent> content, float width)
{
    return ICalls::GUIStyle_Internal_CalcHeight(reinterpret_cast<intptr_t>(target), content.Get(), width);
}

void GUIStyle::Internal_CalcMinMaxWidth(void* target, Ref<GUIContent> content, float& minWidth, float& maxWidth)
{
    ICalls::GUIStyle_Internal_CalcMinMaxWidth(reinterpret_cast<intptr_t>(target), content.Get(), &minWidth, &maxWidth);
}

void GUIStyle::CreateObjectReferences()
{
    m_FontInternal = GetFontInternal();
    for (Ref<GUIStyleState> state : {get_normal(), get_hover(), get_active(), get_focused(), get_onNormal(), get_onHover(),
                                     get_onActive(), get_onFocused()})
        state->RefreshAssetReference();
}

Ref<GUIStyle> GUIStyle::get_none()
{
    if (s_None == nullptr)
        s_None = Oxbind::New<GUIStyle>();
    return s_None;
}

Ref<String> GUIStyle::ToString()
{
    return QuarnString::Format(String::New("GUIStyle '{0}'"), Oxbind::Array<System::Object>::New({get_name()}));
}

Ref<GUIStyle> GUIStyle::op_Implicit(Ref<String> str)
{
    // Skins are current only while OnGUI runs; a style named in a field initialiser has none.
    if (!QuarnEngine::Object::op_Implicit(Ref<QuarnEngine::Object>(GUISkin::current)))
    {
        Debug::LogError(String::New("Unable to use a named GUIStyle without a current skin. Most likely you need to move your "
                                    "GUIStyle initialization code to OnGUI"));
        return GUISkin::get_error();
    }
    return GUISkin::current->GetStyle(str);
}
} // namespace QuarnEngine

// ---- Records --------------------------------------------------------------------------------------

using namespace QuarnEngine;

OXBIND_DEFINE_ENUM(QuarnEngine, ImagePosition)
{
    c.Value("ImageLeft", ImagePosition::ImageLeft);
    c.Value("ImageAbove", ImagePosition::ImageAbove);
    c.Value("ImageOnly", ImagePosition::ImageOnly);
    c.Value("TextOnly", ImagePosition::TextOnly);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUIContent)
void QuarnEngine::GUIContent::Bind(ClassBuilder<GUIContent>& c)
{
    c.Serializable();
    c.Field("m_Text", &GUIContent::m_Text, Access::Private).Attribute<SerializeField>();
    c.Field("m_Image", &GUIContent::m_Image, Access::Private).Attribute<SerializeField>();
    c.Field("m_Tooltip", &GUIContent::m_Tooltip, Access::Private).Attribute<SerializeField>();
    c.StaticField("none", &GUIContent::none);
    c.StaticField("s_Text", &GUIContent::s_Text, Access::Private).NotSerialized();
    c.StaticField("s_Image", &GUIContent::s_Image, Access::Private).NotSerialized();
    c.StaticField("s_TextImage", &GUIContent::s_TextImage, Access::Private).NotSerialized();
    c.Property("text", &GUIContent::get_text, &GUIContent::set_text);
    c.Method("Temp", Oxbind::Overload<Ref<GUIContent>(Ref<String>)>(&GUIContent::Temp));
    c.Method("Temp", Oxbind::Overload<Ref<GUIContent>(Ref<Texture>)>(&GUIContent::Temp));
    c.Method("ClearStaticCache", &GUIContent::ClearStaticCache);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUIStyleState)
void QuarnEngine::GUIStyleState::Bind(ClassBuilder<GUIStyleState>& c)
{
    c.Field("m_Ptr", &GUIStyleState::m_Ptr, Access::Internal).NotSerialized();
    c.Field("m_SourceStyle", &GUIStyleState::m_SourceStyle, Access::Private).NotSerialized();
    c.Field("m_BackgroundInternal", &GUIStyleState::m_BackgroundInternal, Access::Private).NotSerialized();
    c.Method("Init", &GUIStyleState::Init, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Cleanup", &GUIStyleState::Cleanup, Access::Private).Attribute<WrapperlessIcall>();
    c.Override("Finalize", &GUIStyleState::Finalize, Access::Protected);
    c.Method("set_background", &GUIStyleState::set_background);
    c.Method("set_textColor", &GUIStyleState::set_textColor);
    c.Method("RefreshAssetReference", &GUIStyleState::RefreshAssetReference, Access::Internal);
    c.Method("GetBackgroundInternal", &GUIStyleState::GetBackgroundInternal, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("SetBackgroundInternal", &GUIStyleState::SetBackgroundInternal, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_textColor", &GUIStyleState::INTERNAL_set_textColor, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, RectOffset)
void QuarnEngine::RectOffset::Bind(ClassBuilder<RectOffset>& c)
{
    c.Field("m_Ptr", &RectOffset::m_Ptr, Access::Internal).NotSerialized();
    c.Field("m_SourceStyle", &RectOffset::m_SourceStyle, Access::Private).NotSerialized();
    c.Method("Init", &RectOffset::Init, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Cleanup", &RectOffset::Cleanup, Access::Private).Attribute<WrapperlessIcall>();
    c.Override("Finalize", &RectOffset::Finalize, Access::Protected);
    c.Property("left", &RectOffset::get_left, &RectOffset::set_left).AccessorAttribute<WrapperlessIcall>();
    c.Property("right", &RectOffset::get_right, &RectOffset::set_right).AccessorAttribute<WrapperlessIcall>();
    c.Property("top", &RectOffset::get_top, &RectOffset::set_top).AccessorAttribute<WrapperlessIcall>();
    c.Property("bottom", &RectOffset::get_bottom, &RectOffset::set_bottom).AccessorAttribute<WrapperlessIcall>();
    c.Property("horizontal", &RectOffset::get_horizontal).AccessorAttribute<WrapperlessIcall>();
    c.Property("vertical", &RectOffset::get_vertical).AccessorAttribute<WrapperlessIcall>();
    c.Method("Remove", &RectOffset::Remove);
    c.Method("INTERNAL_CALL_Remove", &RectOffset::INTERNAL_CALL_Remove, Access::Private).Attribute<WrapperlessIcall>();
    c.Override("ToString", &RectOffset::ToString);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Internal_DrawArguments)
void QuarnEngine::Internal_DrawArguments::Bind(ClassBuilder<Internal_DrawArguments>& c)
{
    c.Field("target", &Internal_DrawArguments::target);
    c.Field("position", &Internal_DrawArguments::position);
    c.Field("isHover", &Internal_DrawArguments::isHover);
    c.Field("isActive", &Internal_DrawArguments::isActive);
    c.Field("on", &Internal_DrawArguments::on);
    c.Field("hasKeyboardFocus", &Internal_DrawArguments::hasKeyboardFocus);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUIStyle)
void QuarnEngine::GUIStyle::Bind(ClassBuilder<GUIStyle>& c)
{
    c.Field("m_Ptr", &GUIStyle::m_Ptr, Access::Internal).NotSerialized();
    c.Field("m_Normal", &GUIStyle::m_Normal, Access::Private).NotSerialized();
    c.Field("m_Hover", &GUIStyle::m_Hover, Access::Private).NotSerialized();
    c.Field("m_Active", &GUIStyle::m_Active, Access::Private).NotSerialized();
    c.Field("m_Focused", &GUIStyle::m_Focused, Access::Private).NotSerialized();
    c.Field("m_OnNormal", &GUIStyle::m_OnNormal, Access::Private).NotSerialized();
    c.Field("m_OnHover", &GUIStyle::m_OnHover, Access::Private).NotSerialized();
    c.Field("m_OnActive", &GUIStyle::m_OnActive, Access::Private).NotSerialized();
    c.Field("m_OnFocused", &GUIStyle::m_OnFocused, Access::Private).NotSerialized();
    c.Field("m_Border", &GUIStyle::m_Border, Access::Private).NotSerialized();
    c.Field("m_Padding", &GUIStyle::m_Padding, Access::Private).NotSerialized();
    c.Field("m_Margin", &GUIStyle::m_Margin, Access::Private).NotSerialized();
    c.Field("m_Overflow", &GUIStyle::m_Overflow, Access::Private).NotSerialized();
    c.Field("m_FontInternal", &GUIStyle::m_FontInternal, Access::Private).NotSerialized();
    c.StaticField("s_None", &GUIStyle::s_None, Access::Private);
    c.Method("Init", &GUIStyle::Init, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Cleanup", &GUIStyle::Cleanup, Access::Private).Attribute<WrapperlessIcall>();
    c.Override("Finalize", &GUIStyle::Finalize, Access::Protected);
    c.Property("name", &GUIStyle::get_name, &GUIStyle::set_name).AccessorAttribute<WrapperlessIcall>();
    c.Property("normal", &GUIStyle::get_normal);
    c.Property("hover", &GUIStyle::get_hover);
    c.Property("active", &GUIStyle::get_active);
    c.Property("focused", &GUIStyle::get_focused);
    c.Property("onNormal", &GUIStyle::get_onNormal);
    c.Property("onHover", &GUIStyle::get_onHover);
    c.Property("onActive", &GUIStyle::get_onActive);
    c.Property("onFocused", &GUIStyle::get_onFocused);
    c.Property("border", &GUIStyle::get_border);
    c.Property("margin", &GUIStyle::get_margin, &GUIStyle::set_margin);
    c.Property("padding", &GUIStyle::get_padding);
    c.Property("imagePosition", &GUIStyle::get_imagePosition).AccessorAttribute<WrapperlessIcall>();
    c.Method("set_alignment", &GUIStyle::set_alignment).Attribute<WrapperlessIcall>();
    c.Property("wordWrap", &GUIStyle::get_wordWrap, &GUIStyle::set_wordWrap).AccessorAttribute<WrapperlessIcall>();
    c.Method("set_contentOffset", &GUIStyle::set_contentOffset);
    c.Property("fixedWidth", &GUIStyle::get_fixedWidth).AccessorAttribute<WrapperlessIcall>();
    c.Property("fixedHeight", &GUIStyle::get_fixedHeight, &GUIStyle::set_fixedHeight).AccessorAttribute<WrapperlessIcall>();
    c.Property("stretchWidth", &GUIStyle::get_stretchWidth, &GUIStyle::set_stretchWidth).AccessorAttribute<WrapperlessIcall>();
    c.Property("stretchHeight", &GUIStyle::get_stretchHeight, &GUIStyle::set_stretchHeight).AccessorAttribute<WrapperlessIcall>();
    c.Method("set_fontSize", &GUIStyle::set_fontSize).Attribute<WrapperlessIcall>();
    c.Method("set_fontStyle", &GUIStyle::set_fontStyle).Attribute<WrapperlessIcall>();
    c.Property("lineHeight", &GUIStyle::get_lineHeight);
    c.Property("isHeightDependantOnWidth", &GUIStyle::get_isHeightDependantOnWidth);
    c.Method("CalcSize", &GUIStyle::CalcSize);
    c.Method("CalcHeight", &GUIStyle::CalcHeight);
    c.Method("Draw", Oxbind::Overload<void(Rect, bool, bool, bool, bool)>(&GUIStyle::Draw));
    c.Method("Draw", Oxbind::Overload<void(Rect, Ref<GUIContent>, int32_t)>(&GUIStyle::Draw));
    c.Method("Draw", Oxbind::Overload<void(Rect, Ref<GUIContent>, int32_t, bool)>(&GUIStyle::Draw));
    c.Method("SetDefaultFont", &GUIStyle::SetDefaultFont).Attribute<WrapperlessIcall>();
    c.Method("CreateObjectReferences", &GUIStyle::CreateObjectReferences, Access::Internal);
    c.Property("none", &GUIStyle::get_none);
    c.Override("ToString", &GUIStyle::ToString);
    c.Method("op_Implicit", &GUIStyle::op_Implicit);
    c.Method("GetStyleStatePtr", &GUIStyle::GetStyleStatePtr, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetRectOffsetPtr", &GUIStyle::GetRectOffsetPtr, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("AssignRectOffset", &GUIStyle::AssignRectOffset, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_contentOffset", &GUIStyle::INTERNAL_set_contentOffset, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetFontInternal", &GUIStyle::GetFontInternal, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_GetLineHeight", &GUIStyle::Internal_GetLineHeight, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_Draw", &GUIStyle::Internal_Draw, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_Internal_Draw2", &GUIStyle::INTERNAL_CALL_Internal_Draw2, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_Internal_GetCursorPixelPosition", &GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_CalcSize", &GUIStyle::Internal_CalcSize, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_CalcHeight", &GUIStyle::Internal_CalcHeight, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_CalcMinMaxWidth", &GUIStyle::Internal_CalcMinMaxWidth, Access::Private).Attribute<WrapperlessIcall>();
}
