// The text, screen GUI, canvas and mouse-event classes of "QuarnEngine.dll".
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/SendMouseEvents.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Scripts/QuarnEngine/UIVertex.h"

// Adds the types to the caller's assembly builder and keeps nothing itself. Class<T>() returns
// something that the next call can be chained on, so each statement is one run of registrations.
// Within a run, a nested type comes after the type that encloses it, as
// Font::FontTextureRebuildCallback does after Font.
void RegisterTextAndCanvasClasses(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngine;
    assembly.Class<UIVertex>()
        .Class<UICharInfo>()
        .Class<UILineInfo>()
        .Class<FontStyle>()
        .Class<TextAnchor>()
        .Class<HorizontalWrapMode>()
        .Class<VerticalWrapMode>()
        .Class<TextGenerationSettings>()
        .Class<TextGenerator>()
        .Class<Font>()
        .Class<Font::FontTextureRebuildCallback>()
        .Class<CharacterInfo>()
        .Class<TextMesh>()
        .Class<GUIElement>()
        .Class<GUIText>()
        .Class<GUITexture>()
        .Class<GUILayer>();
    // Edge, Axis and ReapplyDrivenProperties are nested in RectTransform, and WillRenderCanvases
    // in Canvas, so each is listed under its qualified name.
    assembly.Class<RectTransform>()
        .Class<RectTransform::Edge>()
        .Class<RectTransform::Axis>()
        .Class<RectTransform::ReapplyDrivenProperties>()
        .Class<RectTransformUtility>()
        .Class<DrivenTransformProperties>()
        .Class<DrivenRectTransformTracker>()
        .Class<RenderMode>()
        .Class<Canvas>()
        .Class<Canvas::WillRenderCanvases>()
        .Class<ICanvasRaycastFilter>()
        .Class<CanvasGroup>()
        .Class<CanvasRenderer>();
    // HitInfo is registered separately, since listing SendMouseEvents names only the outer type.
    assembly.Class<SendMouseEvents>().Class<SendMouseEvents::HitInfo>();
}
