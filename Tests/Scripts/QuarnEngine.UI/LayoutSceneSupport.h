// What the layout, scaler, raw image and effect scenes share: the library's class names, the scene
// base (built-in resources for drawing, stored fields as constructed), and read-back helpers.
#pragma once

#include <functional>

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/CanvasScaler.h"
#include "Tests/Scripts/QuarnEngine.UI/Scene/UISceneFixture.h"

namespace UI
{
class CanvasRenderer;
class RectTransform;
} // namespace UI

namespace LayoutSceneScripts
{
// Counts the dirtying callbacks of a graphic.
class DirtyCounter final : public System::Object
{
    OXBIND_CLASS(DirtyCounter, System::Object)
public:
    DirtyCounter() = default;
    void Vertices() { ++vertices; }
    void Material() { ++material; }
    int32_t vertices = 0;
    int32_t material = 0;
};

// A canvas scaler that counts the frames in which it changed its canvas's scale factor.
class CountingScaler final : public QuarnEngine::UI::CanvasScaler
{
    OXBIND_CLASS(CountingScaler, QuarnEngine::UI::CanvasScaler)
public:
    CountingScaler() = default;
    int32_t writes = 0;

protected:
    void HandleScaleWithScreenSize() override;
};
} // namespace LayoutSceneScripts

inline constexpr char kHorizontalGroup[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.HorizontalLayoutGroup";
inline constexpr char kVerticalGroup[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.VerticalLayoutGroup";
inline constexpr char kGridGroup[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.GridLayoutGroup";
inline constexpr char kLayoutElement[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.LayoutElement";
inline constexpr char kContentSizeFitter[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.ContentSizeFitter";
inline constexpr char kAspectRatioFitter[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.AspectRatioFitter";
inline constexpr char kCanvasScaler[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.CanvasScaler";
inline constexpr char kRawImage[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.RawImage";
inline constexpr char kImage[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Image";
inline constexpr char kText[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Text";
inline constexpr char kShadow[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Shadow";
inline constexpr char kOutline[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Outline";
inline constexpr char kPositionAsUV1[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.PositionAsUV1";
inline constexpr char kLayoutAssemblyName[] = "QuarnEngine.UI.LayoutTests.dll";
inline constexpr char kCountingScaler[] = "[QuarnEngine.UI.LayoutTests.dll]LayoutSceneScripts.CountingScaler";

class LayoutSceneBase : public UISceneFixture
{
protected:
    TestAssembly SceneScripts() const override;
    std::function<void()> ScriptFields() const override;
    DataFolderContent Content() const override;
};

// A child's rectangle in its parent's, measured from the parent's left and top edges.
struct Placed
{
    float left, top, width, height;
};
Placed PlacedIn(const char* child, const char* parent);
UI::RectTransform& NativeRect(const char* gameObject);
const UI::CanvasRenderer& RendererOf(const char* gameObject);
