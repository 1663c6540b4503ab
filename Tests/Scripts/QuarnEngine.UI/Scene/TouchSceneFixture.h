// The UI library's scenes driven by fingers: the player on a small phone's screen, touches fed
// through the touch tables as the shell sends them, frames on the manual clock.
#pragma once

#include <functional>

#include "Tests/Scripts/QuarnEngine.UI/Scene/UISceneFixture.h"
#include "Tests/Support/TouchFeed.h"

// A drawn rect of this size with its centre at `offset` from the parent's centre (a canvas renderer
// on it), then what `more` adds.
SceneObject::Setup Drawn(Vector2f size, Vector2f offset, SceneObject::Setup more = {});

class TouchSceneFixture : public UISceneFixture
{
protected:
    // The components' fields as their constructors set them.
    std::function<void()> ScriptFields() const override
    {
        return [] {};
    }
    void TearDown() override;
    // The player, then the fingers: nothing has run yet.
    void Begin();
    void Frame(double seconds = 1.0 / 60.0);
    void Frames(int count, double seconds = 1.0 / 60.0);
    // Finger events at a point given from the screen's centre.
    void Touch(int finger, int phase, Vector2f fromCentre);

    TouchFeed m_Touches;
    Vector2f m_Centre;
};
