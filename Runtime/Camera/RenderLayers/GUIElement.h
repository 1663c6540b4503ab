#pragma once

// A screen-space GUI element: a behaviour whose game object's transform places it over a camera's
// image (x and y of the world position in viewport units, depth from the local z). While enabled on
// an active game object it is a member of the GUI layers' element set.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(GUIElement, Behaviour)

    GUIElement(MemLabelId label, ObjectCreationMode mode);

    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws the element; `cameraRect` is the camera's pixel rectangle.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in pixels from the camera rectangle's corner, y upward.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    // Left and bottom edges inside, right and top edges outside.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

protected:
    ~GUIElement() override;
};

void RegisterClass_GUIElement();
