#pragma once

// The GUI layer: on a camera's game object it has the camera draw every screen-space GUI element
// its culling mask accepts, in depth order, after the camera's image is done; it also answers which
// element lies under a screen position. Elements join and leave one process-wide set; changes wait
// in a pending list until the next RenderGUILayer of any camera.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"

class GUIElement;

class GUILayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(GUILayer, Behaviour)

    GUILayer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // A GUI layer takes part in no update list.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies pending element changes and draws the elements for this layer's camera.
    void RenderGUILayer();
    // The topmost element under a screen position in pixels, or null.
    GUIElement* HitTest(const Vector2f& screenPosition);

    // Element set changes, applied at the next RenderGUILayer.
    static void AddElement(GUIElement& element);
    static void RemoveElement(GUIElement& element);
    // Members after the last application (tests).
    static int GetElementCount();

protected:
    ~GUILayer() override;
};

// Drawing order: a before b when a's local z is smaller.
bool SortGUIByDepth(GUIElement* a, GUIElement* b);

void RegisterClass_GUILayer();
