// Test scripts of canvases, canvas renderers and rect transforms: they note what they see; the
// tests read the canvas renderers' vertex counts engine-side.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngineTests
{
using namespace QuarnEngine;

// Rect geometry, edge insets, sizes along an axis, screen rays, layout flips, the canvas's values
// and the canvas renderers' vertex hand-over, all in Start; Update and the canvases' notification
// note each frame.
class CanvasTable : public MonoBehaviour
{
    OXBIND_CLASS(CanvasTable, MonoBehaviour)
public:
    void Start();
    void Update();
    void OnDisable();
    static void WillRender();
};
} // namespace QuarnEngineTests
