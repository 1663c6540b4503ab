/*
 * Prepares the player for scenes that use the UI library and supplies the pieces those scenes are
 * built from. SetUp makes the UI registrations and then hands over to the base fixture, while
 * TestAssemblies puts the library ahead of the assembly a derived fixture returns from
 * SceneScripts. The free functions add rects and canvases to a game object, and ScriptObjectOf
 * finds the script object that the ScriptOf template casts.
 */
#include "Tests/Scripts/QuarnEngine.UI/Scene/UISceneFixture.h"

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Tests/Support/SceneBuilder.h"

void UISceneFixture::SetUp()
{
    // As the UI module's entry does in the player and the builder programs; the player's calls for
    // Application.isPlaying and isEditor (Misc asks when it destroys a material copy).
    RegisterUIInternalCalls();
    RegisterPlayerInternalCalls();
    AddModuleClassRegistration(&RegisterUIClasses);
    // Last, so that the registrations above are in place when the base fixture runs.
    ScriptSceneFixture::SetUp();
}

std::vector<TestAssembly> UISceneFixture::TestAssemblies() const
{
    return {{kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly}, SceneScripts()};
}

void AddRect(Quarn::GameObject& gameObject)
{
    AddComponent(gameObject, ClassID_RectTransform, nullptr);
}

void AddOverlayCanvas(Quarn::GameObject& gameObject)
{
    AddRect(gameObject);
    static_cast<UI::Canvas&>(AddComponentOfClass(gameObject, ClassID_Canvas)).SetRenderMode(UI::kScreenSpaceOverlay);
}

SceneObject::Setup SizedRect(Vector2f size, std::vector<int> components, Vector2f pivot)
{
    return [=](Quarn::GameObject& gameObject) {
        auto& rect = *static_cast<UI::RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        rect.SetAnchorMin(Vector2f(0.5F, 0.5F));
        rect.SetAnchorMax(Vector2f(0.5F, 0.5F));
        // With both anchors on one point, the size delta is the size itself, whatever the parent's
        // size.
        rect.SetSizeDelta(size);
        rect.SetPivot(pivot);
        rect.SetAnchoredPosition(Vector2f(0, 0));
        for (int classID : components)
        {
            Quarn::Component& added = AddComponentOfClass(gameObject, classID);
            if (classID == ClassID_Canvas)
                static_cast<UI::Canvas&>(added).SetRenderMode(UI::kScreenSpaceOverlay);
        }
    };
}

System::Object* ScriptObjectOf(const char* gameObject, int index)
{
    Quarn::GameObject& object = *FindGameObject(gameObject);
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        // Other components are skipped before the decrement, so index counts scripts only: for
        // rect, script, canvas, script, index 1 passes the first script and returns the second.
        if (object.GetComponentAtIndex(i).GetClassID() != ClassID_MonoBehaviour || index-- > 0)
            continue;
        return static_cast<System::Object*>(static_cast<MonoBehaviour&>(object.GetComponentAtIndex(i)).GetInstance());
    }
    return nullptr;
}
