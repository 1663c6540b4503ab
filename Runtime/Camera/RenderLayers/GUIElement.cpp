/*
 * Keeps elements registered with the GUI layers and tests points against their screen rectangles.
 */
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/Camera/RenderLayers/GUILayer.h"

IMPLEMENT_CLASS(GUIElement)

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

GUIElement::~GUIElement() {}

void GUIElement::AddToManager()
{
    GUILayer::AddElement(*this);
}

void GUIElement::RemoveFromManager()
{
    GUILayer::RemoveElement(*this);
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // With x 10 and width 20, 10 hits and 30 misses, so neighbours do not both claim an edge.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}
