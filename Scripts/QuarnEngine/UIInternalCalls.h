// The canvas and text areas of the internal-call table (InternalCalls.h lists them): canvases,
// canvas groups and canvas renderers; rect transforms and their utilities; the text generator,
// fonts, text meshes and the legacy screen GUI. Rows as in InternalCalls.h.
#pragma once

#include <cstdint>

namespace QuarnEngine
{
// The rows name these types only inside macro text, so nothing is looked up until a list is
// expanded, and a pointer column is satisfied by a declaration alone. System::Object,
// System::Array and System::String also appear in the rows without being declared here, so they
// have to be visible wherever a list is expanded. Camera itself is the result of
// Canvas_get_worldCamera and the last argument of the RectangleContainsScreenPoint row.
class Camera;
// An instance member's signature string leaves out the receiver, but its C++ parameter list starts
// with it: "Canvas::get_renderMode()" pairs with (Canvas*). The two default-material rows have ()
// in both places because they take no canvas. The third column follows a pattern as well:
// get_renderMode becomes Canvas_Get_Custom_PropRenderMode, with the first letter raised, while a
// plain method becomes Canvas_CUSTOM_ plus its name.
class Canvas;
// All three group rows are getters returning bool. Writing one of these properties through the
// table would take a separate set_ row with its own signature string, as Canvas has for
// scaleFactor.
class CanvasGroup;
// Two row shapes meet here. INTERNAL_CALL_SetColor spells the renderer out as the first type in
// its string, whereas SetAlpha's string lists only System.Single; both C++ lists still begin with
// CanvasRenderer*. When adding a row, take the string from the managed declaration and the pointer
// list from the arguments really passed, since the two differ by one entry for instance methods.
class CanvasRenderer;
// Its Vector2 properties come from the QUARN_ICALLS_RECTTRANSFORM_PROPERTY helper, which always
// emits a getter and a setter together. The rect property is written out by hand because it has a
// getter only and uses Rect in place of Vector2, so the helper does not fit it.
class RectTransform;
// Only the PixelAdjustPoint row takes a plain Transform; the other two utility rows take a
// RectTransform. The string and the C++ list must agree on which one is meant, because the string
// is only text and the compiler cannot compare it with the pointer types beside it.
class Transform;
// Materials cross in both directions: the two default-canvas rows, Font_get_material and
// GUIText_get_material return one, and CanvasRenderer_SetMaterial takes one, followed by a
// texture. The columns carry bare pointers, so the table itself says nothing about ownership or
// lifetime.
class Material;
// Textures only go in, through CanvasRenderer_SetMaterial and GUITexture_set_texture; no row here
// returns one. Both rows use the base Texture type in string and list alike.
class Texture;
// The Populate row is the one to edit with most care: its string and its C++ list both have 20
// entries, generator included, and they correspond by position. Four int32_t stand side by side,
// and so do four floats, so swapping neighbours inside either run still compiles and passes wrong
// values. Results have two forms of row: the ...Internal ones return void and take a
// System::Object*, while the ...Array ones take only the generator and return a System::Array*.
class TextGenerator;
// HasCharacter maps System.Char to char16_t, so one call covers one UTF-16 code unit. A character
// above U+FFFF takes two units and cannot be asked about in a single call. Elsewhere a font
// travels as a pointer: into Populate, and in and out of TextMesh.
class Font;
// The property rows are not symmetrical. Text, font, character size and colour have both a getter
// and a setter, fontStyle has only a setter and anchor only a getter. Colour uses the INTERNAL_
// form, which returns void and passes the value by address, while characterSize is a float passed
// and returned directly.
class TextMesh;
// Appears only as the result type of the GUILayer hit test; no row takes one as its receiver. A
// declaration is enough for that pointer, but using the result as a more general object needs the
// full class.
class GUIElement;
// Has the single row get_material, with the receiver as its only argument. The result is the same
// Material pointer type that Font_get_material returns.
class GUIText;
// Its colour goes by address in both directions, so the getter and the setter share one parameter
// list, (GUITexture*, Color*), and differ only in name and string. The texture setter passes an
// object pointer directly, without the INTERNAL_ form.
class GUITexture;
// The hit test is in the INTERNAL_CALL_ form, so the layer is written out in the string as well as
// in the C++ list. The position follows as Vector3&, which becomes Vector3*.
class GUILayer;
// A value type marked with & in the string is a pointer in the C++ list: QuarnEngine.Color& pairs
// with Color*. CanvasRenderer_GetColor is the exception that returns a Color by value. Naming that
// function type works with this declaration, but code that calls through it needs the complete
// struct.
struct Color;
// Returned by value from PixelAdjustRect and get_rectExtents, yet passed as Rect* to
// INTERNAL_get_rect, which returns void. The two conventions are not interchangeable, since a
// struct return and a pointer argument are passed differently, so each row has to keep the form
// its managed signature has.
struct Rect;
// Passed by address in every row that uses it. PixelAdjustPoint has two of them, the first and the
// last argument, with the transform and the canvas between; as both are Vector2*, exchanging them
// would not be caught by the compiler.
struct Vector2;
// Needed by one row only, the GUILayer hit test. Value types are declared with struct and object
// types with class; keep the keyword the same as in the definition, because the Microsoft ABI
// encodes the difference in mangled names.
struct Vector3;
// With its underlying type stated, an enum declared this way is already complete, so it can be
// passed and returned by value without its enumerators. The type must repeat the one in the
// definition, or the two declarations conflict. Canvas_get_renderMode returns it directly.
enum class RenderMode : int32_t;
// Passed by value to Populate and to TextMesh_set_fontStyle. In the string it appears under its
// enum name, not as System.Int32, even though the value occupies an int32_t.
enum class FontStyle : int32_t;
// Returned by TextMesh_get_anchor and passed to Populate, where it sits between a bool and the run
// of four floats. Being a scoped enum, it does not convert from an integer implicitly, so a
// misplaced argument at this position is rejected by a typed call.
enum class TextAnchor : int32_t;
} // namespace QuarnEngine

// ---- Canvases, canvas groups and canvas renderers -------------------------------------------------
#define QUARN_ICALLS_CANVAS(X)                                                                                              \
    X(Canvas_get_renderMode, "QuarnEngine.Canvas::get_renderMode()", Canvas_Get_Custom_PropRenderMode,                     \
      QuarnEngine::RenderMode, (QuarnEngine::Canvas*))                                                                      \
    X(Canvas_get_isRootCanvas, "QuarnEngine.Canvas::get_isRootCanvas()", Canvas_Get_Custom_PropIsRootCanvas, bool,         \
      (QuarnEngine::Canvas*))                                                                                               \
    X(Canvas_get_worldCamera, "QuarnEngine.Canvas::get_worldCamera()", Canvas_Get_Custom_PropWorldCamera,                  \
      QuarnEngine::Camera*, (QuarnEngine::Canvas*))                                                                         \
    X(Canvas_get_scaleFactor, "QuarnEngine.Canvas::get_scaleFactor()", Canvas_Get_Custom_PropScaleFactor, float,           \
      (QuarnEngine::Canvas*))                                                                                               \
    X(Canvas_set_scaleFactor, "QuarnEngine.Canvas::set_scaleFactor(System.Single)", Canvas_Set_Custom_PropScaleFactor,     \
      void, (QuarnEngine::Canvas*, float))                                                                                  \
    X(Canvas_get_referencePixelsPerUnit, "QuarnEngine.Canvas::get_referencePixelsPerUnit()",                               \
      Canvas_Get_Custom_PropReferencePixelsPerUnit, float, (QuarnEngine::Canvas*))                                          \
    X(Canvas_set_referencePixelsPerUnit, "QuarnEngine.Canvas::set_referencePixelsPerUnit(System.Single)",                  \
      Canvas_Set_Custom_PropReferencePixelsPerUnit, void, (QuarnEngine::Canvas*, float))                                    \
    X(Canvas_get_pixelPerfect, "QuarnEngine.Canvas::get_pixelPerfect()", Canvas_Get_Custom_PropPixelPerfect, bool,         \
      (QuarnEngine::Canvas*))                                                                                               \
    X(Canvas_get_renderOrder, "QuarnEngine.Canvas::get_renderOrder()", Canvas_Get_Custom_PropRenderOrder, int32_t,         \
      (QuarnEngine::Canvas*))                                                                                               \
    X(Canvas_get_sortingOrder, "QuarnEngine.Canvas::get_sortingOrder()", Canvas_Get_Custom_PropSortingOrder, int32_t,      \
      (QuarnEngine::Canvas*))                                                                                               \
    X(Canvas_get_sortingLayerID, "QuarnEngine.Canvas::get_sortingLayerID()", Canvas_Get_Custom_PropSortingLayerID,         \
      int32_t, (QuarnEngine::Canvas*))                                                                                      \
    X(Canvas_GetDefaultCanvasMaterial, "QuarnEngine.Canvas::GetDefaultCanvasMaterial()",                                   \
      Canvas_CUSTOM_GetDefaultCanvasMaterial, QuarnEngine::Material*, ())                                                   \
    X(Canvas_GetDefaultCanvasTextMaterial, "QuarnEngine.Canvas::GetDefaultCanvasTextMaterial()",                           \
      Canvas_CUSTOM_GetDefaultCanvasTextMaterial, QuarnEngine::Material*, ())                                               \
    X(CanvasGroup_get_interactable, "QuarnEngine.CanvasGroup::get_interactable()", CanvasGroup_Get_Custom_PropInteractable, \
      bool, (QuarnEngine::CanvasGroup*))                                                                                    \
    X(CanvasGroup_get_blocksRaycasts, "QuarnEngine.CanvasGroup::get_blocksRaycasts()",                                     \
      CanvasGroup_Get_Custom_PropBlocksRaycasts, bool, (QuarnEngine::CanvasGroup*))                                         \
    X(CanvasGroup_get_ignoreParentGroups, "QuarnEngine.CanvasGroup::get_ignoreParentGroups()",                             \
      CanvasGroup_Get_Custom_PropIgnoreParentGroups, bool, (QuarnEngine::CanvasGroup*))                                     \
    X(CanvasRenderer_INTERNAL_CALL_SetColor,                                                                                \
      "QuarnEngine.CanvasRenderer::INTERNAL_CALL_SetColor(QuarnEngine.CanvasRenderer,QuarnEngine.Color&)",                  \
      CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor, void, (QuarnEngine::CanvasRenderer*, QuarnEngine::Color*))              \
    X(CanvasRenderer_GetColor, "QuarnEngine.CanvasRenderer::GetColor()", CanvasRenderer_CUSTOM_GetColor,                   \
      QuarnEngine::Color, (QuarnEngine::CanvasRenderer*))                                                                   \
    X(CanvasRenderer_SetAlpha, "QuarnEngine.CanvasRenderer::SetAlpha(System.Single)", CanvasRenderer_CUSTOM_SetAlpha,      \
      void, (QuarnEngine::CanvasRenderer*, float))                                                                          \
    X(CanvasRenderer_set_isMask, "QuarnEngine.CanvasRenderer::set_isMask(System.Boolean)",                                 \
      CanvasRenderer_Set_Custom_PropIsMask, void, (QuarnEngine::CanvasRenderer*, bool))                                     \
    X(CanvasRenderer_SetMaterial, "QuarnEngine.CanvasRenderer::SetMaterial(QuarnEngine.Material,QuarnEngine.Texture)",     \
      CanvasRenderer_CUSTOM_SetMaterial, void,                                                                              \
      (QuarnEngine::CanvasRenderer*, QuarnEngine::Material*, QuarnEngine::Texture*))                                        \
    X(CanvasRenderer_SetVerticesInternal, "QuarnEngine.CanvasRenderer::SetVerticesInternal(System.Object)",                \
      CanvasRenderer_CUSTOM_SetVerticesInternal, void, (QuarnEngine::CanvasRenderer*, System::Object*))                     \
    X(CanvasRenderer_SetVerticesInternalArray,                                                                              \
      "QuarnEngine.CanvasRenderer::SetVerticesInternalArray(QuarnEngine.UIVertex[],System.Int32)",                          \
      CanvasRenderer_CUSTOM_SetVerticesInternalArray, void, (QuarnEngine::CanvasRenderer*, System::Array*, int32_t))        \
    X(CanvasRenderer_Clear, "QuarnEngine.CanvasRenderer::Clear()", CanvasRenderer_CUSTOM_Clear, void,                      \
      (QuarnEngine::CanvasRenderer*))                                                                                       \
    X(CanvasRenderer_get_absoluteDepth, "QuarnEngine.CanvasRenderer::get_absoluteDepth()",                                 \
      CanvasRenderer_Get_Custom_PropAbsoluteDepth, int32_t, (QuarnEngine::CanvasRenderer*))

// ---- Rect transforms and their utilities --------------------------------------------------------
#define QUARN_ICALLS_RECTTRANSFORM_PROPERTY(X, Name)                                                                        \
    X(RectTransform_INTERNAL_get_##Name, "QuarnEngine.RectTransform::INTERNAL_get_" #Name "(QuarnEngine.Vector2&)",       \
      RectTransform_CUSTOM_INTERNAL_get_##Name, void, (QuarnEngine::RectTransform*, QuarnEngine::Vector2*))                 \
    X(RectTransform_INTERNAL_set_##Name, "QuarnEngine.RectTransform::INTERNAL_set_" #Name "(QuarnEngine.Vector2&)",       \
      RectTransform_CUSTOM_INTERNAL_set_##Name, void, (QuarnEngine::RectTransform*, QuarnEngine::Vector2*))
// Yields 14 rows: rect, five properties with two rows each, and three utility calls. For anchorMin
// the helper pastes the name into RectTransform_INTERNAL_get_anchorMin and turns it into text with
// #, and the adjacent literals join into
// "QuarnEngine.RectTransform::INTERNAL_get_anchorMin(QuarnEngine.Vector2&)". The name must
// therefore match the managed property letter for letter. Parameter lists stay in their own
// parentheses so that their commas do not split them into further arguments of X.
#define QUARN_ICALLS_RECTTRANSFORM(X)                                                                                       \
    X(RectTransform_INTERNAL_get_rect, "QuarnEngine.RectTransform::INTERNAL_get_rect(QuarnEngine.Rect&)",                  \
      RectTransform_CUSTOM_INTERNAL_get_rect, void, (QuarnEngine::RectTransform*, QuarnEngine::Rect*))                      \
    QUARN_ICALLS_RECTTRANSFORM_PROPERTY(X, anchorMin)                                                                       \
    QUARN_ICALLS_RECTTRANSFORM_PROPERTY(X, anchorMax)                                                                       \
    QUARN_ICALLS_RECTTRANSFORM_PROPERTY(X, anchoredPosition)                                                                \
    QUARN_ICALLS_RECTTRANSFORM_PROPERTY(X, sizeDelta)                                                                       \
    QUARN_ICALLS_RECTTRANSFORM_PROPERTY(X, pivot)                                                                           \
    X(RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint,                                                      \
      "QuarnEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(QuarnEngine.RectTransform,"             \
      "QuarnEngine.Vector2&,QuarnEngine.Camera)",                                                                           \
      RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint, bool,                                         \
      (QuarnEngine::RectTransform*, QuarnEngine::Vector2*, QuarnEngine::Camera*))                                           \
    X(RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint,                                                                  \
      "QuarnEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(QuarnEngine.Vector2&,QuarnEngine.Transform,"        \
      "QuarnEngine.Canvas,QuarnEngine.Vector2&)",                                                                           \
      RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint, void,                                                     \
      (QuarnEngine::Vector2*, QuarnEngine::Transform*, QuarnEngine::Canvas*, QuarnEngine::Vector2*))                        \
    X(RectTransformUtility_PixelAdjustRect,                                                                                 \
      "QuarnEngine.RectTransformUtility::PixelAdjustRect(QuarnEngine.RectTransform,QuarnEngine.Canvas)",                    \
      RectTransformUtility_CUSTOM_PixelAdjustRect, QuarnEngine::Rect, (QuarnEngine::RectTransform*, QuarnEngine::Canvas*))

// ---- Text generation -----------------------------------------------------------------------------
#define QUARN_ICALLS_TEXTGENERATOR(X)                                                                                       \
    X(TextGenerator_Init, "QuarnEngine.TextGenerator::Init()", TextGenerator_CUSTOM_Init, void,                            \
      (QuarnEngine::TextGenerator*))                                                                                        \
    X(TextGenerator_Dispose_cpp, "QuarnEngine.TextGenerator::Dispose_cpp()", TextGenerator_CUSTOM_Dispose_cpp, void,       \
      (QuarnEngine::TextGenerator*))                                                                                        \
    X(TextGenerator_INTERNAL_CALL_Populate_Internal_cpp,                                                                    \
      "QuarnEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(QuarnEngine.TextGenerator,System.String,"             \
      "QuarnEngine.Font,QuarnEngine.Color&,System.Int32,System.Single,QuarnEngine.FontStyle,System.Boolean,"                \
      "System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,QuarnEngine.TextAnchor,"          \
      "System.Single,System.Single,System.Single,System.Single,System.Boolean)",                                            \
      TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp, bool,                                                       \
      (QuarnEngine::TextGenerator*, System::String*, QuarnEngine::Font*, QuarnEngine::Color*, int32_t, float,               \
       QuarnEngine::FontStyle, bool, bool, int32_t, int32_t, int32_t, int32_t, bool, QuarnEngine::TextAnchor, float, float, \
       float, float, bool))                                                                                                 \
    X(TextGenerator_get_rectExtents, "QuarnEngine.TextGenerator::get_rectExtents()", TextGenerator_Get_Custom_PropRectExtents, \
      QuarnEngine::Rect, (QuarnEngine::TextGenerator*))                                                                     \
    X(TextGenerator_get_vertexCount, "QuarnEngine.TextGenerator::get_vertexCount()", TextGenerator_Get_Custom_PropVertexCount, \
      int32_t, (QuarnEngine::TextGenerator*))                                                                               \
    X(TextGenerator_get_characterCount, "QuarnEngine.TextGenerator::get_characterCount()",                                 \
      TextGenerator_Get_Custom_PropCharacterCount, int32_t, (QuarnEngine::TextGenerator*))                                  \
    X(TextGenerator_get_lineCount, "QuarnEngine.TextGenerator::get_lineCount()", TextGenerator_Get_Custom_PropLineCount,   \
      int32_t, (QuarnEngine::TextGenerator*))                                                                               \
    X(TextGenerator_get_fontSizeUsedForBestFit, "QuarnEngine.TextGenerator::get_fontSizeUsedForBestFit()",                 \
      TextGenerator_Get_Custom_PropFontSizeUsedForBestFit, int32_t, (QuarnEngine::TextGenerator*))                          \
    X(TextGenerator_GetVerticesInternal, "QuarnEngine.TextGenerator::GetVerticesInternal(System.Object)",                  \
      TextGenerator_CUSTOM_GetVerticesInternal, void, (QuarnEngine::TextGenerator*, System::Object*))                       \
    X(TextGenerator_GetCharactersInternal, "QuarnEngine.TextGenerator::GetCharactersInternal(System.Object)",              \
      TextGenerator_CUSTOM_GetCharactersInternal, void, (QuarnEngine::TextGenerator*, System::Object*))                     \
    X(TextGenerator_GetLinesInternal, "QuarnEngine.TextGenerator::GetLinesInternal(System.Object)",                        \
      TextGenerator_CUSTOM_GetLinesInternal, void, (QuarnEngine::TextGenerator*, System::Object*))                          \
    X(TextGenerator_GetVerticesArray, "QuarnEngine.TextGenerator::GetVerticesArray()", TextGenerator_CUSTOM_GetVerticesArray, \
      System::Array*, (QuarnEngine::TextGenerator*))                                                                        \
    X(TextGenerator_GetCharactersArray, "QuarnEngine.TextGenerator::GetCharactersArray()",                                 \
      TextGenerator_CUSTOM_GetCharactersArray, System::Array*, (QuarnEngine::TextGenerator*))                               \
    X(TextGenerator_GetLinesArray, "QuarnEngine.TextGenerator::GetLinesArray()", TextGenerator_CUSTOM_GetLinesArray,       \
      System::Array*, (QuarnEngine::TextGenerator*))

// ---- Fonts, text meshes and the legacy screen GUI ------------------------------------------------
#define QUARN_ICALLS_TEXT(X)                                                                                                \
    X(Font_get_material, "QuarnEngine.Font::get_material()", Font_Get_Custom_PropMaterial, QuarnEngine::Material*,         \
      (QuarnEngine::Font*))                                                                                                 \
    X(Font_HasCharacter, "QuarnEngine.Font::HasCharacter(System.Char)", Font_CUSTOM_HasCharacter, bool,                    \
      (QuarnEngine::Font*, char16_t))                                                                                       \
    X(Font_get_dynamic, "QuarnEngine.Font::get_dynamic()", Font_Get_Custom_PropDynamic, bool, (QuarnEngine::Font*))        \
    X(Font_get_fontSize, "QuarnEngine.Font::get_fontSize()", Font_Get_Custom_PropFontSize, int32_t, (QuarnEngine::Font*))  \
    X(TextMesh_get_text, "QuarnEngine.TextMesh::get_text()", TextMesh_Get_Custom_PropText, System::String*,                \
      (QuarnEngine::TextMesh*))                                                                                             \
    X(TextMesh_set_text, "QuarnEngine.TextMesh::set_text(System.String)", TextMesh_Set_Custom_PropText, void,              \
      (QuarnEngine::TextMesh*, System::String*))                                                                            \
    X(TextMesh_get_font, "QuarnEngine.TextMesh::get_font()", TextMesh_Get_Custom_PropFont, QuarnEngine::Font*,             \
      (QuarnEngine::TextMesh*))                                                                                             \
    X(TextMesh_set_font, "QuarnEngine.TextMesh::set_font(QuarnEngine.Font)", TextMesh_Set_Custom_PropFont, void,           \
      (QuarnEngine::TextMesh*, QuarnEngine::Font*))                                                                         \
    X(TextMesh_set_fontStyle, "QuarnEngine.TextMesh::set_fontStyle(QuarnEngine.FontStyle)", TextMesh_Set_Custom_PropFontStyle, \
      void, (QuarnEngine::TextMesh*, QuarnEngine::FontStyle))                                                               \
    X(TextMesh_get_anchor, "QuarnEngine.TextMesh::get_anchor()", TextMesh_Get_Custom_PropAnchor, QuarnEngine::TextAnchor,  \
      (QuarnEngine::TextMesh*))                                                                                             \
    X(TextMesh_get_characterSize, "QuarnEngine.TextMesh::get_characterSize()", TextMesh_Get_Custom_PropCharacterSize,      \
      float, (QuarnEngine::TextMesh*))                                                                                      \
    X(TextMesh_set_characterSize, "QuarnEngine.TextMesh::set_characterSize(System.Single)",                                \
      TextMesh_Set_Custom_PropCharacterSize, void, (QuarnEngine::TextMesh*, float))                                         \
    X(TextMesh_INTERNAL_get_color, "QuarnEngine.TextMesh::INTERNAL_get_color(QuarnEngine.Color&)",                         \
      TextMesh_CUSTOM_INTERNAL_get_color, void, (QuarnEngine::TextMesh*, QuarnEngine::Color*))                              \
    X(TextMesh_INTERNAL_set_color, "QuarnEngine.TextMesh::INTERNAL_set_color(QuarnEngine.Color&)",                         \
      TextMesh_CUSTOM_INTERNAL_set_color, void, (QuarnEngine::TextMesh*, QuarnEngine::Color*))                              \
    X(GUITexture_INTERNAL_get_color, "QuarnEngine.GUITexture::INTERNAL_get_color(QuarnEngine.Color&)",                     \
      GUITexture_CUSTOM_INTERNAL_get_color, void, (QuarnEngine::GUITexture*, QuarnEngine::Color*))                          \
    X(GUITexture_INTERNAL_set_color, "QuarnEngine.GUITexture::INTERNAL_set_color(QuarnEngine.Color&)",                     \
      GUITexture_CUSTOM_INTERNAL_set_color, void, (QuarnEngine::GUITexture*, QuarnEngine::Color*))                          \
    X(GUITexture_set_texture, "QuarnEngine.GUITexture::set_texture(QuarnEngine.Texture)", GUITexture_Set_Custom_PropTexture, \
      void, (QuarnEngine::GUITexture*, QuarnEngine::Texture*))                                                              \
    X(GUIText_get_material, "QuarnEngine.GUIText::get_material()", GUIText_Get_Custom_PropMaterial, QuarnEngine::Material*, \
      (QuarnEngine::GUIText*))                                                                                              \
    X(GUILayer_INTERNAL_CALL_HitTest, "QuarnEngine.GUILayer::INTERNAL_CALL_HitTest(QuarnEngine.GUILayer,QuarnEngine.Vector3&)", \
      GUILayer_CUSTOM_INTERNAL_CALL_HitTest, QuarnEngine::GUIElement*, (QuarnEngine::GUILayer*, QuarnEngine::Vector3*))
