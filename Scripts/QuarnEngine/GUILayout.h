// QuarnEngine.GUILayout: the automatically laid-out controls of OnGUI. Each asks the layout engine
// for its rectangle or group and hands it to the fixed-position control of GUI; the same calls run
// in the Layout event, which records the rectangles, and in the events that read them back.
#pragma once

#include "Scripts/QuarnEngine/GUILayoutEntry.h"
#include "Scripts/QuarnEngine/GUISkin.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class Texture;

class GUILayout : public System::Object
{
    OXBIND_CLASS(GUILayout, System::Object)
public:
    using Options = Ref<Oxbind::Array<GUILayoutOption>>;

    // Turns a plain window function into a laid-out one.
    class LayoutedWindow : public System::Object
    {
        OXBIND_CLASS(LayoutedWindow, System::Object)
    public:
        LayoutedWindow(Ref<GUI::WindowFunction> f, Rect screenRect, Ref<GUIContent> content, Options options,
                       Ref<GUIStyle> style);
        Ref<GUI::WindowFunction> func;
        Rect screenRect;
        Options options;
        Ref<GUIStyle> style;
        void DoWindow(int32_t windowID);
    };

    static Ref<GUILayoutOption> Width(float width);
    static Ref<GUILayoutOption> Height(float height);
    static Ref<GUILayoutOption> ExpandWidth(bool expand);
    static Ref<GUILayoutOption> ExpandHeight(bool expand);

    static void Label(Ref<Texture> image, Options options);
    static void Label(Ref<System::String> text, Options options);
    static bool Button(Ref<System::String> text, Options options);
    static void Space(float pixels);
    static void FlexibleSpace();
    static void BeginHorizontal(Options options);
    static void BeginHorizontal(Ref<GUIStyle> style, Options options);
    static void BeginHorizontal(Ref<GUIContent> content, Ref<GUIStyle> style, Options options);
    static void EndHorizontal();
    static void BeginVertical(Options options);
    static void BeginVertical(Ref<GUIContent> content, Ref<GUIStyle> style, Options options);
    static void EndVertical();
    static void BeginArea(Rect screenRect);
    static void BeginArea(Rect screenRect, Ref<GUIContent> content, Ref<GUIStyle> style);
    static void EndArea();
    static Vector2 BeginScrollView(Vector2 scrollPosition, Options options);
    static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   Ref<GUIStyle> horizontalScrollbar, Ref<GUIStyle> verticalScrollbar,
                                   Ref<GUIStyle> background, Options options);
    static void EndScrollView();
    static void EndScrollView(bool handleScrollWheel);
    static Rect Window(int32_t id, Rect screenRect, Ref<GUI::WindowFunction> func, Ref<System::String> text, Options options);

private:
    static void DoLabel(Ref<GUIContent> content, Ref<GUIStyle> style, Options options);
    static bool DoButton(Ref<GUIContent> content, Ref<GUIStyle> style, Options options);
    static Rect DoWindow(int32_t id, Rect screenRect, Ref<GUI::WindowFunction> func, Ref<GUIContent> content,
                         Ref<GUIStyle> style, Options options);
};
} // namespace QuarnEngine
