// The immediate-mode GUI classes of "QuarnEngine.dll".
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayout.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Scripts/QuarnEngine/SliderHandler.h"
#include "Scripts/QuarnEngine/TextEditor.h"

// Names the GUI types to the assembly builder in chained Class calls, grouped by area: events,
// styles, layout, skin and controls, editing state, then the layout front end. A type moved out of
// this list is no longer registered by this function, and the compiler does not report it.
void RegisterGUIClasses(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngine;
    assembly.Class<EventType>().Class<EventModifiers>().Class<Event>();
    assembly.Class<ImagePosition>()
        .Class<GUIContent>()
        .Class<GUIStyleState>()
        .Class<RectOffset>()
        .Class<Internal_DrawArguments>()
        .Class<GUIStyle>();
    assembly.Class<GUILayoutOptionType>()
        .Class<GUILayoutOption>()
        .Class<GUILayoutEntry>()
        .Class<GUILayoutGroup>()
        .Class<GUIScrollGroup>()
        .Class<GUIWordWrapSizer>()
        .Class<LayoutCache>()
        .Class<GUILayoutUtility>()
        .Class<FocusType>()
        .Class<ExitGUIException>()
        .Class<GUIUtility>()
        .Class<GUIClip>();
    // The nested type WindowFunction gets an entry of its own, ahead of the enclosing GUI;
    // LayoutedWindow and GUILayout below follow the same pattern.
    assembly.Class<GUISettings>().Class<SkinChangedDelegate>().Class<GUISkin>().Class<GUI::WindowFunction>().Class<GUI>();
    assembly.Class<SliderState>().Class<ScrollViewState>().Class<TextEditor>();
    assembly.Class<GUILayout::LayoutedWindow>().Class<GUILayout>();
}
