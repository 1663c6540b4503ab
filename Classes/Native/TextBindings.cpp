// QuarnEngine.TextGenerator, Font, TextMesh, GUIText, GUITexture and GUILayer: the script text
// generator's native record (owned through the script object's m_Ptr) and its result lists, the font
// asset's facts, the text mesh's properties and the legacy screen GUI's elements and hit test.
#include <algorithm>
#include <cstring>

#include "Classes/Native/ValueTypeLayouts.h"
#include "Platform/Oxbind/Array.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/TextGenerator.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingList.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Scripts/QuarnEngine/UIVertex.h"

namespace
{
using GeneratorSelf = ScriptingObject*;
using FontSelf = ReadOnlyScriptingObjectOfType<Font>;
using TextMeshSelf = ReadOnlyScriptingObjectOfType<TextMesh>;

// FillList and NewArray copy these records as raw bytes. The assertions compare sizes only, so a
// reordered field of equal size would compile and yield scrambled values; change both sides of a
// pair together.
static_assert(sizeof(QuarnEngine::UIVertex) == sizeof(UI::UIVertex), "vertices cross whole");
static_assert(sizeof(QuarnEngine::UICharInfo) == sizeof(ScriptingTextGenerator::CharInfo), "character entries cross whole");
static_assert(sizeof(QuarnEngine::UILineInfo) == sizeof(ScriptingTextGenerator::LineInfo), "line entries cross whole");

// ---- Text generator ------------------------------------------------------------------------------
// The generator's m_Ptr slot (the script class implements an interface, so the field is found
// through the class's own layout rather than at the header's end).
void*& PointerSlot(ScriptingObject* generator)
{
    // Returned by reference so that Init and Dispose can write the field as well as read it. The
    // generator must not be null; callers test that first.
    return Oxbind::Ref<QuarnEngine::TextGenerator>::FromObject(generator)->m_Ptr;
}

// Raises the same exception for a null script object and for one whose m_Ptr is empty, which is
// its state after disposal.
ScriptingTextGenerator& GetRef(ScriptingObject* generator)
{
    // The null test has to come first, because PointerSlot reads through the object.
    void* native = generator != nullptr ? PointerSlot(generator) : nullptr;
    if (native == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *static_cast<ScriptingTextGenerator*>(native);
}

// A native generator that a script object's m_Ptr owns, linked into a list of the engine's while it
// lives: the script object lies in the collector's heap, which the leak checker does not scan, so
// without the list a generator whose script object is still alive at exit would count as lost.
struct WrapperHeldGenerator final : ScriptingTextGenerator
{
    // Its destructor takes the generator out of the list, so the object must be deleted as a
    // WrapperHeldGenerator.
    ListNode<WrapperHeldGenerator> node{this};
};

// Never destroyed, so the links outlive the static destructors. Script objects make and finalise
// generators on the main thread only.
List<WrapperHeldGenerator>& WrapperHeldGenerators()
{
    // Made on the first call. The static is a pointer, so nothing is destroyed at exit.
    static List<WrapperHeldGenerator>* const generators = new List<WrapperHeldGenerator>();
    return *generators;
}

// Gives the script object its native generator. The slot is overwritten without being read, so
// this must run once, on an object that does not own a generator yet.
void TextGenerator_CUSTOM_Init(GeneratorSelf self)
{
    if (self == nullptr)
        return;
    auto* generator = QUARN_NEW(WrapperHeldGenerator, kMemDefault)();
    WrapperHeldGenerators().push_back(generator->node);
    // Converted to the base type before it becomes a void*, because GetRef casts the void*
    // straight back to ScriptingTextGenerator. A void* must be read as the type it was stored
    // from, or the address may be off.
    PointerSlot(self) = static_cast<ScriptingTextGenerator*>(generator);
}

// Clears m_Ptr, so that the finaliser's call after an explicit disposal frees nothing.
void TextGenerator_CUSTOM_Dispose_cpp(GeneratorSelf self)
{
    if (self == nullptr)
        return;
    // A reference to the field itself, so that clearing it below changes the script object and not
    // a copy.
    void*& slot = PointerSlot(self);
    if (slot != nullptr)
    {
        // Unlinked by the node's destructor.
        auto* generator = static_cast<WrapperHeldGenerator*>(static_cast<ScriptingTextGenerator*>(slot));
        // Emptied before the delete, once the pointer is held in a local, so the script object
        // never points at a generator that is being destroyed. The cast above retraces Init's in
        // reverse: to the base first, then down to the type Init made.
        slot = nullptr;
        QUARN_DELETE(generator, kMemDefault);
    }
}

// Lays out the text in the native generator and reports whether that worked. The results stay in
// the generator, where the counts, lists and arrays below pick them up, so those calls describe
// the latest population.
bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(GeneratorSelf self, ICallString str, FontSelf font, const ColorRGBAf& color,
                                                              int32_t fontSize, float lineSpacing, int style, unsigned char richText,
                                                              unsigned char resizeTextForBestFit, int32_t resizeTextMinSize,
                                                              int32_t resizeTextMaxSize, int32_t verticalOverflow,
                                                              int32_t horizontalOverflow, unsigned char updateBounds, int anchor,
                                                              float extentsX, float extentsY, float pivotX, float pivotY,
                                                              unsigned char generateOutOfBounds)
{
    // Called for its check alone: a missing native generator raises before the string is converted
    // or the font resolved.
    GetRef(self);
    // A null string is laid out as empty text instead of being converted.
    const std::string text = str.IsNull() ? std::string() : str.AsUTF8();
    // The script's bytes become bools, its float colour becomes 8 bits per channel, and the loose
    // extents and pivot floats are paired into vectors.
    GetRef(self).GetStringRenderInfo(text, font.GetPtr(), ColorRGBA32(color), fontSize, lineSpacing, style, richText != 0,
                                     resizeTextForBestFit != 0, resizeTextMinSize, resizeTextMaxSize, verticalOverflow,
                                     horizontalOverflow, updateBounds != 0, anchor, Vector2f(extentsX, extentsY),
                                     Vector2f(pivotX, pivotY), generateOutOfBounds != 0);
    return GetRef(self).m_Valid;
}

// Only the extents are stored, so the rectangle starts at 0, 0: extents of 160 by 30 give (0, 0,
// 160, 30). It is not tied to m_Valid.
Rectf TextGenerator_Get_Custom_PropRectExtents(GeneratorSelf self)
{
    const ScriptingTextGenerator& generator = GetRef(self);
    return Rectf(0, 0, generator.m_RectExtents.x, generator.m_RectExtents.y);
}

// Read from m_VertexCount and not from the length of m_Vertices; the two may differ, which is why
// HeldCount takes the smaller.
int32_t TextGenerator_Get_Custom_PropVertexCount(GeneratorSelf self)
{
    const ScriptingTextGenerator& generator = GetRef(self);
    return generator.m_Valid ? generator.m_VertexCount : 0;
}

int32_t TextGenerator_Get_Custom_PropCharacterCount(GeneratorSelf self)
{
    const ScriptingTextGenerator& generator = GetRef(self);
    return generator.m_Valid ? static_cast<int32_t>(generator.m_Characters.size()) : 0;
}

int32_t TextGenerator_Get_Custom_PropLineCount(GeneratorSelf self)
{
    const ScriptingTextGenerator& generator = GetRef(self);
    return generator.m_Valid ? static_cast<int32_t>(generator.m_Lines.size()) : 0;
}

// Returned whatever m_Valid says, unlike the three counts above.
int32_t TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(GeneratorSelf self)
{
    return GetRef(self).m_FontSizeUsedForBestFit;
}

// The new arrays hand over only a valid layout's elements, as the counts say.
template<class Native>
size_t HeldCount(const ScriptingTextGenerator& generator, const dynamic_array<Native>& elements, size_t count)
{
    // Guards the copy in NewArray against reading past the container: a count of 8 with 6 elements
    // held gives 6, and an invalid layout gives 0.
    return generator.m_Valid ? std::min(count, elements.size()) : 0;
}

// Overwrites a script list in place, which spares an allocation when its backing array is big
// enough. The member pointer selects the result to copy and fixes Native; Script has to be named
// by the caller.
template<class Script, class Native>
void FillList(GeneratorSelf self, ScriptingObject* list, const dynamic_array<Native> ScriptingTextGenerator::*member)
{
    static_assert(sizeof(Script) == sizeof(Native));
    if (list == nullptr)
        Scripting::RaiseArgumentException("The results list cannot be null");
    // Every held element, valid or not: a failed population leaves the previous layout's in place.
    const dynamic_array<Native>& held = GetRef(self).*member;
    // For vertices this is the container's length, not m_VertexCount, so a filled list need not be
    // as long as the vertex count property says.
    const size_t count = held.size();
    // Raises for an object that is no list, so it must come before the first write.
    const ScriptingListFields fields = GetScriptingListFields(list);
    // A backing array of 100 is kept for 40 elements, and slots 40 to 99 keep their old contents
    // beyond the new size. For 120 elements a new array of exactly 120 replaces it; nothing is
    // carried over, since every slot is about to be written.
    if (*fields.items == nullptr || scripting_array_length(*fields.items) < count)
        *fields.items = Oxbind::Array<Script>::New(static_cast<int32_t>(count))->Base();
    // An empty result has no element 0 to take the address of.
    if (count > 0)
        std::memcpy(scripting_array_element_ptr(*fields.items, 0, sizeof(Script)), held.data(), count * sizeof(Native));
    *fields.size = static_cast<int32_t>(count);
    // The script list's enumerators compare this number, so raising it makes a loop that is still
    // running over the list fail instead of reading changed contents.
    ++*fields.version;
}

// The counterpart of FillList that returns a fresh array. An invalid layout gives an array of
// length 0, not null. The vertices flag takes the length from m_VertexCount; characters and lines
// use their container's length.
template<class Script, class Native>
ScriptingArray* NewArray(GeneratorSelf self, const dynamic_array<Native> ScriptingTextGenerator::*member, bool vertices)
{
    const ScriptingTextGenerator& generator = GetRef(self);
    const dynamic_array<Native>& held = generator.*member;
    const size_t count = HeldCount(generator, held, vertices ? size_t(generator.m_VertexCount) : held.size());
    Oxbind::Ref<Oxbind::Array<Script>> array = Oxbind::Array<Script>::New(static_cast<int32_t>(count));
    if (count > 0)
        std::memcpy(static_cast<void*>(array->Data()), held.data(), count * sizeof(Native));
    return array->Base();
}

// Only the script type is spelled out here and in the two calls below; the native one follows from
// the member.
void TextGenerator_CUSTOM_GetVerticesInternal(GeneratorSelf self, ScriptingObject* vertices)
{
    FillList<QuarnEngine::UIVertex>(self, vertices, &ScriptingTextGenerator::m_Vertices);
}

void TextGenerator_CUSTOM_GetCharactersInternal(GeneratorSelf self, ScriptingObject* characters)
{
    FillList<QuarnEngine::UICharInfo>(self, characters, &ScriptingTextGenerator::m_Characters);
}

void TextGenerator_CUSTOM_GetLinesInternal(GeneratorSelf self, ScriptingObject* lines)
{
    FillList<QuarnEngine::UILineInfo>(self, lines, &ScriptingTextGenerator::m_Lines);
}

ScriptingArray* TextGenerator_CUSTOM_GetVerticesArray(GeneratorSelf self)
{
    return NewArray<QuarnEngine::UIVertex>(self, &ScriptingTextGenerator::m_Vertices, true);
}

ScriptingArray* TextGenerator_CUSTOM_GetCharactersArray(GeneratorSelf self)
{
    return NewArray<QuarnEngine::UICharInfo>(self, &ScriptingTextGenerator::m_Characters, false);
}

ScriptingArray* TextGenerator_CUSTOM_GetLinesArray(GeneratorSelf self)
{
    return NewArray<QuarnEngine::UILineInfo>(self, &ScriptingTextGenerator::m_Lines, false);
}

// ---- Fonts ---------------------------------------------------------------------------------------
ScriptingObject* Font_Get_Custom_PropMaterial(FontSelf self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Quarn::Material*>(self.GetReference().GetMaterial()));
}

// Takes one UTF-16 unit, so a character outside the basic plane can only be asked about as two
// separate halves.
bool Font_CUSTOM_HasCharacter(FontSelf self, char16_t c)
{
    return self.GetReference().HasCharacter(c, 0, 0);
}

// Not a flag of its own: a font counts as dynamic when its convert case has this one special
// value.
bool Font_Get_Custom_PropDynamic(FontSelf self)
{
    return self.GetReference().GetConvertCase() == Font::kDynamicConvertCase;
}

int32_t Font_Get_Custom_PropFontSize(FontSelf self)
{
    return self.GetReference().GetFontSize();
}

// ---- Text meshes ---------------------------------------------------------------------------------
ScriptingString* TextMesh_Get_Custom_PropText(TextMeshSelf self)
{
    const QuarnStr& text = self.GetReference().GetText();
    // The length is given explicitly, in bytes, so the text is not cut at an embedded zero
    // character.
    return scripting_string_new(text.c_str(), static_cast<unsigned>(text.size()));
}

void TextMesh_Set_Custom_PropText(TextMeshSelf self, ICallString text)
{
    TextMesh& mesh = self.GetReference();
    // The UTF-8 string is a temporary that dies at the end of this statement, so the pointer given
    // to SetText is good for this call only.
    mesh.SetText(text.AsUTF8().c_str());
}

ScriptingObject* TextMesh_Get_Custom_PropFont(TextMeshSelf self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetFont());
}

// By instance id, without loading the font.
void TextMesh_Set_Custom_PropFont(TextMeshSelf self, ReadOnlyScriptingObjectOfType<Font> font)
{
    self.GetReference().SetFont(font);
}

void TextMesh_Set_Custom_PropFontStyle(TextMeshSelf self, int style)
{
    self.GetReference().SetFontStyle(style);
}

int TextMesh_Get_Custom_PropAnchor(TextMeshSelf self)
{
    return self.GetReference().GetAnchor();
}

float TextMesh_Get_Custom_PropCharacterSize(TextMeshSelf self)
{
    return self.GetReference().GetCharacterSize();
}

void TextMesh_Set_Custom_PropCharacterSize(TextMeshSelf self, float size)
{
    self.GetReference().SetCharacterSize(size);
}

// The mesh stores 8 bits per channel, so 51 reads as 0.2 and 255 as 1. A colour set from a script
// is therefore rounded: 0.5 falls between two steps, 127 and 128, and does not come back exactly.
void TextMesh_CUSTOM_INTERNAL_get_color(TextMeshSelf self, ColorRGBAf& color)
{
    const ColorRGBA32 stored = self.GetReference().GetColor();
    color = ColorRGBAf(stored.r / 255.0F, stored.g / 255.0F, stored.b / 255.0F, stored.a / 255.0F);
}

void TextMesh_CUSTOM_INTERNAL_set_color(TextMeshSelf self, const ColorRGBAf& color)
{
    ColorRGBA32 stored;
    stored.Set(color);
    self.GetReference().SetColor(stored);
}

// ---- The legacy screen GUI -----------------------------------------------------------------------
void GUITexture_CUSTOM_INTERNAL_get_color(ReadOnlyScriptingObjectOfType<GUITexture> self, ColorRGBAf& color)
{
    color = self.GetReference().GetColor();
}

void GUITexture_CUSTOM_INTERNAL_set_color(ReadOnlyScriptingObjectOfType<GUITexture> self, const ColorRGBAf& color)
{
    self.GetReference().SetColor(color);
}

void GUITexture_Set_Custom_PropTexture(ReadOnlyScriptingObjectOfType<GUITexture> self, ReadOnlyScriptingObjectOfType<Texture> texture)
{
    GUITexture& element = self.GetReference();
    element.SetTexture(texture.GetPtr());
}

// Reading this property can change the element. It takes the element's own material, or the
// built-in font material when there is none, asks for an instance belonging to this element, and
// stores that instance if it is a different object. Scripts then edit the element's copy and not a
// shared material.
ScriptingObject* GUIText_Get_Custom_PropMaterial(ReadOnlyScriptingObjectOfType<GUIText> self)
{
    Quarn::Material* material = self.GetReference().GetMaterial();
    // The cast yields null when the resource is missing or is not a material, and that null is
    // passed on to the next call.
    if (material == nullptr)
        material = dynamic_cast<Quarn::Material*>(GetBuiltinResourceManager().GetResource(ClassID_Material, "Font.mat"));
    Quarn::Material* instance = Quarn::Material::GetInstantiatedMaterial(material, self.GetReference(), false);
    // Skipped when the material was already this element's instance, so repeated reads do not set
    // it again.
    if (instance != material)
        self.GetReference().SetMaterial(instance);
    return Scripting::ScriptingWrapperFor(instance);
}

// Only x and y take part: a position of (120, 45, 7) is tested at (120, 45).
ScriptingObject* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ReadOnlyScriptingObjectOfType<GUILayer> self, const Vector3f& screenPosition)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().HitTest(Vector2f(screenPosition.x, screenPosition.y)));
}
} // namespace

// The bindings above are split over two lists, and each needs its own registrar.
QUARN_ICALLS_TEXTGENERATOR(QUARN_DEFINE_ICALL_REGISTRAR)
QUARN_ICALLS_TEXT(QUARN_DEFINE_ICALL_REGISTRAR)
