// The framework's classes in a running player: the player's internal calls and one empty root object;
// tests build what they need in code between frames.
#pragma once

#include <vector>

#include "Classes/Native/InternalCallRegistration.h"
#include "Tests/Support/ScriptSceneFixture.h"

class FrameworkScene : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
};

// The same, started: its first frame has run.
class StartedFrameworkScene : public FrameworkScene
{
protected:
    void SetUp() override
    {
        FrameworkScene::SetUp();
        RunFrames(1);
    }
};
