// QuarnEngine.GUIStyle, GUIStyleState and RectOffset: their native records (owned or borrowed through
// m_Ptr) and the style's drawing and measuring with script contents converted to the shared
// temporary native content.
#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/GUIRecords.h"
#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using GUIRecords::State;

// ---- Contents -------------------------------------------------------------------------------------

// The process-wide scratch content of the temporary conversion.
GUIContent& TempContent()
{
    // Allocated once on first use and never deleted, so a reference to it stays valid until the
    // process ends, even while other statics are being destroyed. Every temporary conversion
    // writes into this one object.
    static GUIContent* const content = new GUIContent();
    return *content;
}

// ---- Style objects --------------------------------------------------------------------------------

template<class T>
T& NativeOf(ScriptingObjectWithIntPtrField<T> self)
{
    // Returns the record itself, not a copy, so the setters below can assign straight through the
    // result. A wrapper whose m_Ptr is null raises here, which is why the accessors carry no null
    // check of their own.
    return GUIRecords::Get(self);
}

// For the calls that receive the record's address as an integer instead of a wrapper. Zero raises;
// another value is used as the address of a T, so T must match what the script's pointer was made
// from.
template<class T>
T& NativeAt(intptr_t pointer)
{
    return GUIRecords::At<T>(pointer);
}

using StyleSelf = ScriptingObjectWithIntPtrField<GUIStyle>;
using StateSelf = ScriptingObjectWithIntPtrField<GUIStyleState>;
using OffsetSelf = ScriptingObjectWithIntPtrField<RectOffset>;

// Maps the script's index to a member of the style: 0 border, 1 margin, 2 padding, 3 overflow. The
// result points into the style's own record, so it is valid only as long as that record and must
// not be deleted.
RectOffset* OffsetAt(GUIStyle& style, int index)
{
    RectOffset* const offsets[GUIStyle::kOffsetCount] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    // Both ends are checked because the index comes signed from script: -1 and 4 raise, 0 and 3
    // pass. The message spells out the range by hand, so a change to the number of offsets has to
    // touch the array, the count and this text together.
    if (index < 0 || index >= GUIStyle::kOffsetCount)
        Scripting::RaiseArgumentException("Rect offset index %d is out of range 0..3", index);
    return offsets[index];
}

// A null wrapper allocates nothing, since no one would own the record. Held enters the new record
// in the set before SetPtr publishes it, and that entry is what later lets Cleanup delete it.
void GUIStyle_CUSTOM_Init(StyleSelf self)
{
    if (!self.IsNull())
        self.SetPtr(GUIRecords::Held(new GUIStyle()));
}

// Free clears m_Ptr first and deletes only a record that was still in the held set. A second call
// therefore finds null and does nothing, and a borrowed pointer that was never held is dropped
// without a delete.
void GUIStyle_CUSTOM_Cleanup(StyleSelf self)
{
    GUIRecords::Free(self);
}

ScriptingString* GUIStyle_Get_Custom_PropName(StyleSelf self)
{
    const std::string& name = NativeOf(self).m_Name;
    // The length is passed along with the characters, so the script string's size follows the
    // stored name instead of a search for its terminator.
    return scripting_string_new(name.c_str(), unsigned(name.size()));
}

void GUIStyle_Set_Custom_PropName(StyleSelf self, ICallString value)
{
    NativeOf(self).m_Name = value.AsUTF8();
}

// Hands out the address of the style's own state, so writes through it change the style directly.
// The address is not entered in the held set: the style keeps ownership, and a wrapper built on it
// only borrows.
intptr_t GUIStyle_CUSTOM_GetStyleStatePtr(StyleSelf self, int32_t index)
{
    GUIStyle& style = NativeOf(self);
    if (index < 0 || index >= GUIStyle::kStateCount)
        Scripting::RaiseArgumentException("Style state index %d is out of range 0..7", index);
    return reinterpret_cast<intptr_t>(&style.GetState(index));
}

intptr_t GUIStyle_CUSTOM_GetRectOffsetPtr(StyleSelf self, int32_t index)
{
    // The same borrowing rule as for the states: the address leads into the style, and becomes
    // stale once the style's record is freed.
    return reinterpret_cast<intptr_t>(OffsetAt(NativeOf(self), index));
}

void GUIStyle_CUSTOM_AssignRectOffset(StyleSelf self, int32_t index, intptr_t source)
{
    // The target is resolved first, so a missing style or a bad index raises before the source is
    // read. The assignment then copies the values; the style keeps no link to the source, which
    // may be changed or freed afterwards.
    RectOffset* target = OffsetAt(NativeOf(self), index);
    *target = NativeAt<RectOffset>(source);
}

QuarnEngine::ImagePosition GUIStyle_Get_Custom_PropImagePosition(StyleSelf self)
{
    return QuarnEngine::ImagePosition(NativeOf(self).m_ImagePosition);
}

// Enum values cross the script boundary as plain integers and are stored as they come, without a
// range check here.
void GUIStyle_Set_Custom_PropAlignment(StyleSelf self, int value) { NativeOf(self).m_Alignment = value; }
bool GUIStyle_Get_Custom_PropWordWrap(StyleSelf self) { return NativeOf(self).m_WordWrap; }
// Script booleans arrive as a byte. Comparing with zero turns any nonzero value into true, so 1
// and 255 both store true.
void GUIStyle_Set_Custom_PropWordWrap(StyleSelf self, unsigned char value) { NativeOf(self).m_WordWrap = value != 0; }
void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(StyleSelf self, const Vector2f& value) { NativeOf(self).m_ContentOffset = value; }
float GUIStyle_Get_Custom_PropFixedWidth(StyleSelf self) { return NativeOf(self).m_FixedWidth; }
float GUIStyle_Get_Custom_PropFixedHeight(StyleSelf self) { return NativeOf(self).m_FixedHeight; }
void GUIStyle_Set_Custom_PropFixedHeight(StyleSelf self, float value) { NativeOf(self).m_FixedHeight = value; }
bool GUIStyle_Get_Custom_PropStretchWidth(StyleSelf self) { return NativeOf(self).m_StretchWidth; }
void GUIStyle_Set_Custom_PropStretchWidth(StyleSelf self, unsigned char value) { NativeOf(self).m_StretchWidth = value != 0; }
bool GUIStyle_Get_Custom_PropStretchHeight(StyleSelf self) { return NativeOf(self).m_StretchHeight; }
void GUIStyle_Set_Custom_PropStretchHeight(StyleSelf self, unsigned char value) { NativeOf(self).m_StretchHeight = value != 0; }
void GUIStyle_Set_Custom_PropFontSize(StyleSelf self, int32_t value) { NativeOf(self).m_FontSize = value; }
void GUIStyle_Set_Custom_PropFontStyle(StyleSelf self, int value) { NativeOf(self).m_FontStyle = value; }

ScriptingObject* GUIStyle_CUSTOM_GetFontInternal(StyleSelf self)
{
    // Any font object: the record holds it by instance id.
    return Scripting::ScriptingWrapperFor(static_cast<Object*>(PPtr<Object>(NativeOf(self).m_Font.GetInstanceID())));
}

// Takes no style because the default font is a static setting of GUIStyle, not part of one record.
void GUIStyle_CUSTOM_SetDefaultFont(ScriptingObject* font)
{
    // A wrapper is resolved in steps: its instance id, then a PPtr, then the native object. A null
    // wrapper skips them all and passes null on.
    Object* native = font != nullptr ? static_cast<Object*>(PPtr<Object>(Scripting::GetInstanceIDFromScriptingWrapper(font))) : nullptr;
    GUIStyle::SetDefaultFont(native);
}

float GUIStyle_CUSTOM_Internal_GetLineHeight(intptr_t style)
{
    return NativeAt<GUIStyle>(style).GetLineHeight();
}

// The arguments come as one struct filled by the script side, with the style's address in its
// target field. A zero target raises before anything is drawn.
void GUIStyle_CUSTOM_Internal_Draw(ScriptingObject* content, QuarnEngine::Internal_DrawArguments* arguments)
{
    GUIStyle& style = NativeAt<GUIStyle>(reinterpret_cast<intptr_t>(arguments->target));
    // The script's rectangle is rebuilt field by field, as x, y, width and height, because it is a
    // different type from the native Rectf.
    const Rectf position(arguments->position.m_XMin, arguments->position.m_YMin, arguments->position.m_Width,
                         arguments->position.m_Height);
    style.Draw(GUIRecords::State(), position, MonoGUIContentToTempNative(content), arguments->isHover != 0, arguments->isActive != 0,
               arguments->on != 0, arguments->hasKeyboardFocus != 0);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(intptr_t style, const Rectf& position, ScriptingObject* content,
                                                  int32_t controlID, unsigned char on)
{
    // Chooses the Draw overload that takes a control id and the on flag, where Internal_Draw
    // passes hover, active, on and keyboard focus explicitly.
    NativeAt<GUIStyle>(style).Draw(GUIRecords::State(), position, MonoGUIContentToTempNative(content), controlID, on != 0);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(intptr_t style, const Rectf& position,
                                                                   ScriptingObject* content, int32_t index, Vector2f& result)
{
    result = NativeAt<GUIStyle>(style).GetCursorPixelPosition(position, MonoGUIContentToTempNative(content), index);
}

void GUIStyle_CUSTOM_Internal_CalcSize(intptr_t style, ScriptingObject* content, Vector2f& result)
{
    // Measuring uses the shared scratch content too, so the converted content must be used up
    // within this call. The size goes back through the reference parameter.
    result = NativeAt<GUIStyle>(style).CalcSize(MonoGUIContentToTempNative(content));
}

float GUIStyle_CUSTOM_Internal_CalcHeight(intptr_t style, ScriptingObject* content, float width)
{
    return NativeAt<GUIStyle>(style).CalcHeight(MonoGUIContentToTempNative(content), width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(intptr_t style, ScriptingObject* content, float& minWidth, float& maxWidth)
{
    // The native method wants pointers, so the addresses of the caller's two references are passed
    // and both widths are written directly into the caller's variables.
    NativeAt<GUIStyle>(style).CalcMinMaxWidth(MonoGUIContentToTempNative(content), &minWidth, &maxWidth);
}

// Makes a state that stands alone and is owned by its wrapper, unlike those reached through
// GetStyleStatePtr, which belong to their style.
void GUIStyleState_CUSTOM_Init(StateSelf self)
{
    if (!self.IsNull())
        self.SetPtr(GUIRecords::Held(new GUIStyleState()));
}

// Works for both kinds of state: an owned one is deleted, while one borrowed from a style only has
// its pointer cleared, because Release finds no entry for it.
void GUIStyleState_CUSTOM_Cleanup(StateSelf self)
{
    GUIRecords::Free(self);
}

// A destroyed texture's wrapper still carries its id: only a texture that exists is kept.
void GUIStyleState_CUSTOM_SetBackgroundInternal(StateSelf self, ReadOnlyScriptingObjectOfType<Texture2D> texture)
{
    // The state is resolved before the texture is looked at, so a wrapper without a record raises
    // and leaves nothing changed.
    GUIStyleState& state = NativeOf(self);
    state.m_Background = PPtr<Texture2D>(texture.GetPtr());
}

ScriptingObject* GUIStyleState_CUSTOM_GetBackgroundInternal(StateSelf self)
{
    // The cast resolves the stored PPtr to the live texture at the time of the call, so no raw
    // texture pointer is kept between calls.
    return Scripting::ScriptingWrapperFor(static_cast<Texture2D*>(NativeOf(self).m_Background));
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(StateSelf self, const ColorRGBAf& value)
{
    NativeOf(self).m_TextColor = value;
}

void RectOffset_CUSTOM_Init(OffsetSelf self)
{
    if (!self.IsNull())
        self.SetPtr(GUIRecords::Held(new RectOffset()));
}

// As with states, an offset that lies inside a style is only detached here; the style's record
// still holds its values.
void RectOffset_CUSTOM_Cleanup(OffsetSelf self)
{
    GUIRecords::Free(self);
}

int32_t RectOffset_Get_Custom_PropLeft(OffsetSelf self) { return NativeOf(self).m_Left; }
void RectOffset_Set_Custom_PropLeft(OffsetSelf self, int32_t value) { NativeOf(self).m_Left = value; }
int32_t RectOffset_Get_Custom_PropRight(OffsetSelf self) { return NativeOf(self).m_Right; }
void RectOffset_Set_Custom_PropRight(OffsetSelf self, int32_t value) { NativeOf(self).m_Right = value; }
int32_t RectOffset_Get_Custom_PropTop(OffsetSelf self) { return NativeOf(self).m_Top; }
void RectOffset_Set_Custom_PropTop(OffsetSelf self, int32_t value) { NativeOf(self).m_Top = value; }
int32_t RectOffset_Get_Custom_PropBottom(OffsetSelf self) { return NativeOf(self).m_Bottom; }
void RectOffset_Set_Custom_PropBottom(OffsetSelf self, int32_t value) { NativeOf(self).m_Bottom = value; }
// Computed on each read from the two sides, so it cannot go out of step with them: left 3 and
// right 5 give 8.
int32_t RectOffset_Get_Custom_PropHorizontal(OffsetSelf self) { return NativeOf(self).m_Left + NativeOf(self).m_Right; }
int32_t RectOffset_Get_Custom_PropVertical(OffsetSelf self) { return NativeOf(self).m_Top + NativeOf(self).m_Bottom; }

Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(OffsetSelf self, const Rectf& rect)
{
    // Shrinks the rectangle by the four offsets. With left 4, right 6, top 2 and bottom 3, the
    // rectangle (10, 20, 100, 50) becomes (14, 22, 90, 45). Nothing is clamped: a width of 5 would
    // come out as -5.
    const RectOffset& o = NativeOf(self);
    return Rectf(rect.x + float(o.m_Left), rect.y + float(o.m_Top), rect.width - float(o.m_Left) - float(o.m_Right),
                 rect.height - float(o.m_Top) - float(o.m_Bottom));
}
} // namespace

void MonoGUIContentToNative(ScriptingObject* scriptContent, GUIContent& native)
{
    // All three fields are reset, not just the text, because the target is often the shared
    // scratch content and would otherwise still show the tooltip or image of the previous
    // conversion.
    if (scriptContent == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        native.m_Text = UTF16String();
        native.m_Tooltip = UTF16String();
        native.m_Image = PPtr<Texture>();
        return;
    }
    QuarnEngine::GUIContent& content = *Oxbind::Ref<QuarnEngine::GUIContent>::FromObject(scriptContent);
    // Borrowing avoids copying the characters but ties the native content to the script's strings.
    // Code that needs the text after the call must take its own copy.
    native.m_Text.BorrowString(content.m_Text.Get());
    native.m_Tooltip.BorrowString(content.m_Tooltip.Get());
    native.m_Image = PPtr<Texture>(Scripting::GetInstanceIDFromScriptingWrapper(content.m_Image.Get()));
}

// Each call overwrites the same object. Converting A and then B leaves a reference obtained for A
// showing B, so two contents can't be held at once this way; use MonoGUIContentToNative with a
// separate target for that.
GUIContent& MonoGUIContentToTempNative(ScriptingObject* scriptContent)
{
    GUIContent& temp = TempContent();
    MonoGUIContentToNative(scriptContent, temp);
    return temp;
}

// The bindings above have internal linkage, so the list that names them has to be expanded in this
// file, after their definitions.
QUARN_ICALLS_GUI(QUARN_DEFINE_ICALL_REGISTRAR)
