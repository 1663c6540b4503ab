// The UI library's scenes in the player, shared by its scene test programs: the UI module's
// registrations, the library's assembly before the program's own scripts, and the rect transforms
// and overlay canvas the scenes are made of.
#pragma once

#include <vector>

#include "Platform/Oxbind/Object.h"
#include "Runtime/Math/Vector2.h"
#include "Tests/Support/ScriptSceneFixture.h"

class UISceneFixture : public ScriptSceneFixture
{
protected:
    void SetUp() override;
    std::vector<TestAssembly> TestAssemblies() const override;
    // The test program's own script assembly, listed after the library's.
    virtual TestAssembly SceneScripts() const = 0;
};

// A rect transform in the transform's place, its values as made.
void AddRect(Quarn::GameObject& gameObject);
// A rect transform and an overlay canvas: a scene's root.
void AddOverlayCanvas(Quarn::GameObject& gameObject);
// A rect transform of this size around its pivot at the parent's centre, then these engine components
// (a canvas among them draws as an overlay).
SceneObject::Setup SizedRect(Vector2f size, std::vector<int> components, Vector2f pivot = Vector2f(0.5F, 0.5F));

// The script object of the game object's script component at that index among its script components.
System::Object* ScriptObjectOf(const char* gameObject, int index = 0);
template <class T>
Oxbind::Ref<T> ScriptOf(const char* gameObject, int index = 0)
{
    return Oxbind::Ref<T>::FromObject(ScriptObjectOf(gameObject, index));
}
