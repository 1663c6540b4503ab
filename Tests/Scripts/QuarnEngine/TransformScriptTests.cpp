// Transforms from scripts in the player loop: re-parenting, movement by space, the child enumerator,
// sibling order, LookAt and detaching children.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;

namespace
{
class TransformScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {"TransformTable"}}}; }
};

TEST_F(TransformScripts, ParentingMovementEnumerationSiblingsAndLookAt)
{
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("SetParent(true): world kept yes, scale (0.5000, 0.5000, 0.5000); SetParent(false): local (1.0000, 2.0000, 3.0000) "
                            "world (16.0000, 4.0000, -2.0000)",
                            "parent setter keeps the world position: yes, parent P",
                            // Translate: World moves along the scene's x, Self and any other value along the rotated
                            // x, (0, 0, -1). Rotate: Self turns about the own x (forward down), World and any other
                            // value about the scene's x (forward, along the scene's x, stays).
                            "space 0: Translate (1.0000, 0.0000, 0.0000), Rotate forward (1.0000, 0.0000, 0.0000), Rotate about x forward (1.0000, 0.0000, 0.0000)",
                            "space 1: Translate (0.0000, 0.0000, -1.0000), Rotate forward (0.0000, -1.0000, 0.0000), Rotate about x forward (0.0000, -1.0000, 0.0000)",
                            "space 2: Translate (0.0000, 0.0000, -1.0000), Rotate forward (1.0000, 0.0000, 0.0000), Rotate about x forward (1.0000, 0.0000, 0.0000)",
                            "Rotate (0, 90, 0) and about y by 90 in world space agree: yes",
                            "eulerAngles after (0, -90, 0): (0.0000, 270.0000, 0.0000)",
                            "Current before MoveNext: QuarnEngine.QuarnException|Transform child out of bounds",
                            "enumerated ABC, then MoveNext no at index 3",
                            "a transform without children: MoveNext no",
                            "GetChild(-1): QuarnEngine.QuarnException|Transform child out of bounds; GetChild(3): "
                            "QuarnEngine.QuarnException|Transform child out of bounds",
                            "SetSiblingIndex(-5) of C: C A B, C at 0",
                            "SetSiblingIndex(10) of C: A B C; a root is at 0",
                            "Holder under its grandchild: parent none, Holder under itself: ok, parent none",
                            "LookAt(null), LookAt(own position): unchanged yes",
                            "LookAt straight up with up (0, 1, 0): forward (0.0000, 1.0000, 0.0000)",
                            "LookAt a transform: forward (1.0000, 0.0000, 0.0000)",
                            "DetachChildren: 0 left, first is a root yes at its world position yes (moved by the holder yes)"));
    for (const std::string& message : LogMessages())
        EXPECT_EQ(message.find("Cannot change GameObject hierarchy"), std::string::npos) << message;
}

// A child detaches its parent's children from OnDisable while the parent is being deactivated: the
// engine refuses each re-parenting, and the walk over the children still ends.
class DetachScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Root", "", true, {"Deactivator"}}, {"Frozen", "Root", true, {}}, {"C1", "Frozen", true, {"Detacher"}},
                {"C2", "Frozen", true, {}}, {"C3", "Frozen", true, {}}};
    }
};

TEST_F(DetachScripts, ARefusedReparentingLeavesTheChildAndTheWalkEnds)
{
    RunFrames(2);
    EXPECT_THAT(ScriptNotes(), ElementsAre("DetachChildren while the parent is being deactivated: 3 children stay"));
    const std::vector<std::string> log = LogMessages();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Cannot change GameObject hierarchy while activating or deactivating the parent."), 3);
}
} // namespace
