// QuarnEngine.Canvas, CanvasGroup and CanvasRenderer: which canvas of a hierarchy each member reads
// (the root for mode, camera, scale factor and reference pixels per unit; the receiver for the rest),
// the canvas group's flags and the vertex hand-over to canvas renderers.
#include <algorithm>

#include "Classes/Native/ValueTypeLayouts.h"
#include "Platform/Oxbind/Array.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingList.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/QuarnEngine/UIVertex.h"

namespace
{
using CanvasSelf = ReadOnlyScriptingObjectOfType<UI::Canvas>;
using GroupSelf = ReadOnlyScriptingObjectOfType<UI::CanvasGroup>;
using RendererSelf = ReadOnlyScriptingObjectOfType<UI::CanvasRenderer>;

// SetVerticesFromArray reads script vertices in place and steps by sizeof(UI::UIVertex). With
// different sizes, every vertex after the first would be read from the wrong offset. The assertion
// compares sizes only, so a field moved in one structure must be moved in the other as well.
static_assert(sizeof(QuarnEngine::UIVertex) == sizeof(UI::UIVertex), "vertices cross whole");

int Canvas_Get_Custom_PropRenderMode(CanvasSelf self)
{
    return self.GetReference().GetRenderMode();
}

bool Canvas_Get_Custom_PropIsRootCanvas(CanvasSelf self)
{
    // A canvas is a root exactly when it has no parent canvas; nothing is stored for this.
    return self.GetReference().GetParentCanvas() == nullptr;
}

ScriptingObject* Canvas_Get_Custom_PropWorldCamera(CanvasSelf self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetRootCamera());
}

float Canvas_Get_Custom_PropScaleFactor(CanvasSelf self)
{
    return self.GetReference().GetScaleFactor();
}

void Canvas_Set_Custom_PropScaleFactor(CanvasSelf self, float value)
{
    self.GetReference().SetScaleFactor(value);
}

float Canvas_Get_Custom_PropReferencePixelsPerUnit(CanvasSelf self)
{
    return self.GetReference().GetReferencePixelsPerUnit();
}

void Canvas_Set_Custom_PropReferencePixelsPerUnit(CanvasSelf self, float value)
{
    self.GetReference().SetReferencePixelsPerUnit(value);
}

bool Canvas_Get_Custom_PropPixelPerfect(CanvasSelf self)
{
    return self.GetReference().GetPixelPerfect();
}

int32_t Canvas_Get_Custom_PropRenderOrder(CanvasSelf self)
{
    // The order is asked of the canvas manager, not read from the canvas. GetReference comes
    // first, so a null receiver raises before the manager is given an address.
    return UI::GetCanvasManager().GetRenderOrder(&self.GetReference());
}

int32_t Canvas_Get_Custom_PropSortingOrder(CanvasSelf self)
{
    return self.GetReference().GetSortingOrder();
}

int32_t Canvas_Get_Custom_PropSortingLayerID(CanvasSelf self)
{
    // An ID with its top bit set reaches the script as a negative number.
    return static_cast<int32_t>(self.GetReference().GetSortingLayerID());
}

ScriptingObject* Canvas_CUSTOM_GetDefaultCanvasMaterial()
{
    return Scripting::ScriptingWrapperFor(UI::GetDefaultUIMaterial());
}

ScriptingObject* Canvas_CUSTOM_GetDefaultCanvasTextMaterial()
{
    return Scripting::ScriptingWrapperFor(UI::GetDefaultUITextMaterial());
}

bool CanvasGroup_Get_Custom_PropInteractable(GroupSelf self)
{
    return self.GetReference().GetInteractable();
}

bool CanvasGroup_Get_Custom_PropBlocksRaycasts(GroupSelf self)
{
    return self.GetReference().GetBlocksRaycasts();
}

bool CanvasGroup_Get_Custom_PropIgnoreParentGroups(GroupSelf self)
{
    return self.GetReference().GetIgnoreParentGroups();
}

void CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(RendererSelf self, const ColorRGBAf& color)
{
    self.GetReference().SetColor(color);
}

ColorRGBAf CanvasRenderer_CUSTOM_GetColor(RendererSelf self)
{
    return self.GetReference().GetColor();
}

// SetColor takes a whole colour, so the current one is read, its alpha replaced and the result
// written back. With alpha 0.25, (1, 0.5, 0, 1) becomes (1, 0.5, 0, 0.25). The alpha is not
// clamped here.
void CanvasRenderer_CUSTOM_SetAlpha(RendererSelf self, float alpha)
{
    UI::CanvasRenderer& renderer = self.GetReference();
    ColorRGBAf color = renderer.GetColor();
    color.a = alpha;
    renderer.SetColor(color);
}

void CanvasRenderer_Set_Custom_PropIsMask(RendererSelf self, unsigned char value)
{
    self.GetReference().SetIsMask(value != 0);
}

void CanvasRenderer_CUSTOM_SetMaterial(RendererSelf self, ReadOnlyScriptingObjectOfType<Quarn::Material> material,
                                       ReadOnlyScriptingObjectOfType<Texture> texture)
{
    UI::CanvasRenderer& renderer = self.GetReference();
    // Only the renderer is required. Material and texture go through GetPtr, so either may be null
    // and is handed on as null.
    renderer.SetMaterial(material.GetPtr(), texture.GetPtr());
}

// The vertices of a script array, at most its length of them.
void SetVerticesFromArray(UI::CanvasRenderer& renderer, ScriptingArray* array, int32_t count)
{
    // A null array counts as length 0, which makes the clamp below turn whatever count came with
    // it into 0.
    const int32_t length = array != nullptr ? static_cast<int32_t>(scripting_array_length(array)) : 0;
    // Holds the count to the array at both ends: with four elements, 10 becomes 4 and -1 becomes
    // 0. The length is never negative, so the bounds are in the order std::clamp requires.
    count = std::clamp(count, 0, length);
    // The element address is taken only when there is an element 0 to point at. It points into the
    // script array's own storage; no copy is made at this step.
    const auto* first = count > 0 ? static_cast<const UI::UIVertex*>(scripting_array_element_ptr(array, 0, sizeof(UI::UIVertex))) : nullptr;
    renderer.SetVertices(first, count);
}

void CanvasRenderer_CUSTOM_SetVerticesInternal(RendererSelf self, ScriptingObject* vertices)
{
    // Resolved before the null test, so a missing renderer raises even when the list is null as
    // well.
    UI::CanvasRenderer& renderer = self.GetReference();
    if (vertices == nullptr)
    {
        // A null list hands over the same as an empty one: no vertices.
        renderer.SetVertices(nullptr, 0);
        return;
    }
    // The count a list claims is held to its backing array: a list whose count passes its storage
    // hands over what the storage has.
    const ScriptingListFields list = GetScriptingListFields(vertices);
    // Both fields are pointers into the list object and are read here. A size of 6 over a backing
    // array of 8 gives 6 vertices, so the spare capacity is not drawn in; a size of 9 over the
    // same array gives 8.
    SetVerticesFromArray(renderer, *list.items, *list.size);
}

// The caller chooses the size, so a larger, reused array can hand over just its first elements. A
// null array gives none.
void CanvasRenderer_CUSTOM_SetVerticesInternalArray(RendererSelf self, ScriptingArray* vertices, int32_t size)
{
    SetVerticesFromArray(self.GetReference(), vertices, size);
}

void CanvasRenderer_CUSTOM_Clear(RendererSelf self)
{
    self.GetReference().Clear();
}

int32_t CanvasRenderer_Get_Custom_PropAbsoluteDepth(RendererSelf self)
{
    return self.GetReference().GetAbsoluteDepth();
}
} // namespace

QUARN_ICALLS_CANVAS(QUARN_DEFINE_ICALL_REGISTRAR)
