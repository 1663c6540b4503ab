/*
 * Sets up the process-wide engine that the UI script benchmarks run in, then supplies a canvas to
 * hang elements on and a way to run the script-side rebuild pass. StartUIScriptEngine has to come
 * first, because the other two functions use the classes, managers and script runtime it brings
 * up. The pass goes through the runtime's invoke call, so a script exception arrives as a pointer
 * that has to be tested.
 */
#include "Benchmarks/UI/UIScriptBenchmarkSupport.h"

#include <cstdlib>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/UIModule.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

void StartUIScriptEngine()
{
    RegisterUIInternalCalls();
    StartTestScripting();
    // The scripting benchmarks' classes, the canvas classes the UI module's own.
    ClassRegistrationContext context;
    RegisterUIClasses(context);
    EngineBootstrapOptions options;
    // The range test drops both end ids and everything between them, so a class id added inside
    // that range is left out here too.
    for (int id : AllCatalogueClassIDs())
        if (id < ClassID_CanvasRenderer || id > ClassID_CanvasGroup)
            options.classIDs.push_back(id);
    EnsureProcessEngine(options);
    EnsureTestScriptManager();
    EnsureTestTimeManager();
    auto* calls = static_cast<DelayedCallManager*>(Object::Produce(ClassID_DelayedCallManager, 0, kMemBaseObject, kObjectCreateLocked));
    calls->Reset();
    SetManagerPtrInContext(kDelayedCallManager, calls);
}

Quarn::GameObject& NewOverlayCanvas()
{
    Quarn::GameObject& root = NewGameObject("Canvas");
    AddComponent(root, ClassID_RectTransform, nullptr);
    static_cast<UI::Canvas*>(AddComponent(root, ClassID_Canvas, nullptr))->SetRenderMode(UI::kScreenSpaceOverlay);
    return root;
}

void SendWillRenderCanvases()
{
    // Looked up on the first call and kept, so later timed passes pay for the invoke but not for
    // the search by name.
    static MethodInfo* const send = oxbind_class_get_method_from_name(QuarnEngine::Canvas::StaticClass(), "SendWillRenderCanvases", 0);
    OxbindException* exception = nullptr;
    oxbind_runtime_invoke(send, nullptr, nullptr, &exception);
    if (exception != nullptr)
        std::abort();
}
