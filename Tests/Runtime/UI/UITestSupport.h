/*
 * Brings up the engine with the user-interface classes for each test and offers builders that
 * assemble a scene from code. SetUp registers the classes, starts the engine with their ids and
 * then sizes the screen. The builders add components by class id, so they need a running engine
 * and belong between SetUp and TearDown. They are public and static, so helpers outside the
 * fixture can call them too.
 */
#pragma once

// The player-loop fixture with the UI module's classes, real cameras and the render manager, a
// 640 x 960 screen and window, and user-interface objects built the way scripts add them.

#include <string>

#include <gtest/gtest.h>

#include "External/lumaform/Library/ShaderLanguage.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Tests/Support/CanvasTestScripts.h"
#include "Tests/Support/PlayerLoopFixture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tests/Support/TestScripting.h"

class UITest : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        ClassRegistrationContext context;
        RegisterUIClasses(context);
        RegisterClass_Camera();
        RegisterClass_GraphicsSettings();
        // Ids of the classes registered just above; registration comes first so that StartEngine
        // receives ids with a class behind them.
        const int own[] = {ClassID_RectTransform, ClassID_Canvas, ClassID_CanvasRenderer, ClassID_CanvasGroup, ClassID_Camera,
                           ClassID_GraphicsSettings};
        StartEngine(own);
        InitScreenManager();
        // Needs InitScreenManager first, as the size is written through the recording screen
        // manager.
        SetScreenSize(640, 960);
        // The global shader properties the passes write.
        Lumaform::InitLumaform();
        // The call list outlives a single test, so entries left by an earlier one are dropped
        // here.
        CanvasScriptCalls().clear();
    }
    void TearDown() override
    {
        // The engine goes down first, while the screen manager and shader properties that were set
        // up after it still exist.
        PlayerLoopFixture::TearDown();
        ReleaseScreenManager();
        Lumaform::CleanupLumaform();
    }

public:
    static void SetScreenSize(int width, int height)
    {
        // Screen and window change together; resizing one alone would leave the two with different
        // sizes.
        GetRecordingScreenManager()->SetScreen(width, height, false);
        GetRenderManager().SetWindowRect(Rectf(0, 0, float(width), float(height)));
    }

    // An active game object whose transform is a rect transform, under `parent` (local values kept).
    static UI::RectTransform& NewRect(const char* name, Transform* parent = nullptr)
    {
        Quarn::GameObject& gameObject = NewGameObject(name);
        std::string error;
        Quarn::Component* rect = AddComponent(gameObject, ClassID_RectTransform, nullptr, &error);
        EXPECT_NE(rect, nullptr) << error;
        // Parenting waits until here because the component just added is the object's transform,
        // and it is this transform that must hang under the parent.
        if (parent != nullptr)
            static_cast<Transform*>(rect)->SetParent(parent, Transform::kSetParentLocalValuesStay);
        return *static_cast<UI::RectTransform*>(rect);
    }
    static UI::RectTransform& NewRect(const char* name, Transform& parent) { return NewRect(name, &parent); }

    static UI::Canvas& AddCanvas(Transform& transform, int renderMode = UI::kScreenSpaceOverlay)
    {
        std::string error;
        Quarn::Component* canvas = AddComponent(transform.GetGameObject(), ClassID_Canvas, nullptr, &error);
        EXPECT_NE(canvas, nullptr) << error;
        UI::Canvas& added = *static_cast<UI::Canvas*>(canvas);
        added.SetRenderMode(renderMode);
        return added;
    }

    // A camera on an active game object, rendering into the whole window.
    static Camera& NewCamera(const char* name, Transform* parent = nullptr)
    {
        Quarn::GameObject& gameObject = NewGameObject(name, parent);
        std::string error;
        Quarn::Component* camera = AddComponent(gameObject, ClassID_Camera, nullptr, &error);
        EXPECT_NE(camera, nullptr) << error;
        return *static_cast<Camera*>(camera);
    }

    // A script component noting the rect-transform messages it receives (CanvasScriptCalls).
    static void AddRecorder(Transform& transform)
    {
        EnsureTestScriptManager();
        // The script asset is made on the first call and found again on later ones, so several
        // recorders in a test share one asset.
        if (GetMonoScriptManager().FindRuntimeScript(RectMessageRecorder::StaticClass()) == nullptr)
            CreateScriptAsset(RectMessageRecorder::StaticClass());
        std::string error;
        EXPECT_NE(AddComponent(transform.GetGameObject(), ClassID_MonoBehaviour, RectMessageRecorder::StaticClass(), &error), nullptr)
            << error;
    }
};
