#pragma once

// The one list of canvases that draw on their own (root canvases and nested canvases that override
// sorting), in drawing order, the canvas renderers each must sync before its next draw, and the
// canvas passes of every frame, which the canvas class installs in the player loop's hook table and
// in the cameras' standalone render. Main thread only.

#include <map>
#include <set>
#include <vector>

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    // An overlay goes before the first listed canvas of a greater sorting order, anything else last.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // The canvas's index; the list's size when it is not listed.
    int GetRenderOrder(const Canvas* canvas) const;
    // Overlays by sorting order, then camera canvases farthest first, then world canvases, each group
    // keeping its order.
    void SortList();
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void UpdateDirtyRenderers(Canvas* canvas);
    // The renderers waiting for the canvas's next draw (null when it has no entry).
    const std::set<CanvasRenderer*>* FindDirtyRenderers(Canvas* canvas) const;

    // ---- The passes ----------------------------------------------------------------------------------
    void UpdateCanvasRectTransform();
    void AlignCanvasRectTransformWithCamera();
    // Raises the scripts' Canvas.willRenderCanvases (nothing when the scripts lack it).
    void WillRenderCanvases();
    void EmitWorldGeometry();
    void EmitScreenSpaceCamerasGeometry();
    void EmitGeometryForCamera(Camera* camera);
    void RenderOverlays();

private:
    std::vector<Canvas*> m_Canvases;
    std::map<Canvas*, std::set<CanvasRenderer*> > m_DirtyRenderers;
};

// Made by the canvas class's initialisation with the frame's hooks, freed by its clean-up.
void InitializeCanvasManager();
void CleanupCanvasManager();
CanvasManager& GetCanvasManager();
CanvasManager* GetCanvasManagerPtr();

// The depth test the UI shaders read from the global "quarn_GUIZTestMode".
enum
{
    kGUIZTestLessEqual = 4,
    kGUIZTestAlways = 8
};
} // namespace UI
