// A graphic in the player: an overlay canvas with a plain graphic on it, loaded from a data folder
// the builder writes, frames run on the manual clock. What the graphic hands over is read from its
// native canvas renderer; on real OpenGL ES devices the drawn quad is read back.

#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/UI/UIVertex.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRegistry.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/QuarnEngine.UI/UISceneScripts.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using UISceneScripts::PlainGraphic;

namespace
{
const char kPlainGraphic[] = "[QuarnEngine.UI.SceneTests.dll]UISceneScripts.PlainGraphic";

struct RectValues
{
    Vector2f anchor{0.5F, 0.5F};
    Vector2f sizeDelta{100, 100};
    Vector2f pivot{0.5F, 0.5F};
    Vector2f anchoredPosition{0, 0};
};

// A rect transform with these values, plus the listed canvas components.
SceneObject::Setup Rect(RectValues values, std::vector<int> components)
{
    return [=](Quarn::GameObject& gameObject) {
        auto& rect = *static_cast<UI::RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        rect.SetAnchorMin(values.anchor);
        rect.SetAnchorMax(values.anchor);
        rect.SetSizeDelta(values.sizeDelta);
        rect.SetPivot(values.pivot);
        rect.SetAnchoredPosition(values.anchoredPosition);
        for (int classID : components)
        {
            Quarn::Component& added = AddComponentOfClass(gameObject, classID);
            if (classID == ClassID_Canvas)
                static_cast<UI::Canvas&>(added).SetRenderMode(UI::kScreenSpaceOverlay);
        }
    };
}

template<class T>
Ref<T> ScriptOf(const char* gameObject)
{
    OxbindObject* instance = FindGameObject(gameObject)->QueryComponent<MonoBehaviour>()->GetInstance();
    return Ref<T>::FromObject(static_cast<System::Object*>(instance));
}

const UI::CanvasRenderer& RendererOf(const char* gameObject)
{
    return *FindGameObject(gameObject)->QueryComponent<UI::CanvasRenderer>();
}

// "(x, y) uv (u, v) r g b a" for each vertex the renderer holds.
std::vector<std::string> Vertices(const UI::CanvasRenderer& renderer)
{
    std::vector<std::string> lines;
    for (int i = 0; i < renderer.GetVertexCount(); ++i)
    {
        const UI::UIVertex& v = renderer.GetVertices()[i];
        char line[128];
        std::snprintf(line, sizeof(line), "(%g, %g, %g) uv (%g, %g) %d %d %d %d", v.position.x, v.position.y, v.position.z, v.uv0.x, v.uv0.y,
                      v.color.r, v.color.g, v.color.b, v.color.a);
        lines.push_back(line);
    }
    return lines;
}

class GraphicSceneBase : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // As the UI module's entry does in the player and the builder programs.
        RegisterUIInternalCalls();
        AddModuleClassRegistration(&RegisterUIClasses);
        ScriptSceneFixture::SetUp();
    }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        return {{kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly}, {kUISceneScriptsAssemblyName, &RegisterUISceneScripts}};
    }
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            // The canvas's default material finds "UI/Default" in the script mapper; the white
            // texture comes from the built-in resources.
            AddDepthTextureShaders(writer, files);
            WriteBuiltinResources(folder);
        };
    }
};

// The rect (10, 20, 100, 50) in the graphic's own space: a pivot outside the rectangle.
RectValues QuadRect()
{
    RectValues quad;
    quad.sizeDelta = Vector2f(100, 50);
    quad.pivot = Vector2f(-0.1F, -0.4F);
    return quad;
}

class GraphicScene : public GraphicSceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, Rect({}, {ClassID_Canvas})},
                {"Quad", "Canvas", true, {kPlainGraphic}, {}, Rect(QuadRect(), {ClassID_CanvasRenderer})}};
    }
};

TEST_F(GraphicScene, OneRebuildPerFrameOfTheBaseQuadAndDisablingClearsTheRenderer)
{
    RunFrames(1);
    Ref<PlainGraphic> graphic = ScriptOf<PlainGraphic>("Quad");
    ASSERT_NE(graphic, nullptr);
    // Enabled: rebuilt once in the frame's pass, quad in the graphic's colour with uv0 at the corners.
    EXPECT_EQ(graphic->geometryUpdates, 1);
    EXPECT_EQ(graphic->materialUpdates, 1);
    EXPECT_THAT(Vertices(RendererOf("Quad")),
                ElementsAre("(10, 20, 0) uv (0, 0) 255 255 255 255", "(10, 70, 0) uv (0, 1) 255 255 255 255",
                            "(110, 70, 0) uv (1, 1) 255 255 255 255", "(110, 20, 0) uv (1, 0) 255 255 255 255"));
    // The default canvas material and the white texture were handed over.
    EXPECT_NE(RendererOf("Quad").GetMaterialID(), 0);
    EXPECT_NE(RendererOf("Quad").GetTextureID(), 0);
    Ref<QuarnEngine::Canvas> canvas = graphic->get_canvas();
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(canvas));
    Ref<QuarnEngine::UI::GraphicRegistry::Graphics> registered = QuarnEngine::UI::GraphicRegistry::GetGraphicsForCanvas(canvas);
    ASSERT_EQ(registered->get_Count(), 1);
    EXPECT_EQ(registered->get_Item(0), graphic);

    // The same colour queues nothing.
    graphic->set_color(QuarnEngine::Color(1, 1, 1, 1));
    RunFrames(1);
    EXPECT_EQ(graphic->geometryUpdates, 1);
    EXPECT_EQ(graphic->materialUpdates, 1);

    // Three dirtying calls in a frame: one geometry and one material update, the new colour in it.
    graphic->set_color(QuarnEngine::Color(1, 0, 0, 1));
    graphic->SetMaterialDirty();
    graphic->SetAllDirty();
    RunFrames(1);
    EXPECT_EQ(graphic->geometryUpdates, 2);
    EXPECT_EQ(graphic->materialUpdates, 2);
    EXPECT_THAT(Vertices(RendererOf("Quad")), ElementsAre("(10, 20, 0) uv (0, 0) 255 0 0 255", "(10, 70, 0) uv (0, 1) 255 0 0 255",
                                                         "(110, 70, 0) uv (1, 1) 255 0 0 255", "(110, 20, 0) uv (1, 0) 255 0 0 255"));

    // Disabled: the renderer is emptied, the registry lets the graphic go, dirtying is ignored.
    graphic->set_enabled(false);
    EXPECT_EQ(RendererOf("Quad").GetVertexCount(), 0);
    EXPECT_EQ(registered->get_Count(), 0);
    graphic->set_color(QuarnEngine::Color(0, 1, 0, 1));
    RunFrames(1);
    EXPECT_EQ(graphic->geometryUpdates, 2);
    EXPECT_EQ(RendererOf("Quad").GetVertexCount(), 0);
    // Enabled again: rebuilt whole, in the colour set while it was off.
    graphic->set_enabled(true);
    RunFrames(1);
    EXPECT_EQ(graphic->geometryUpdates, 3);
    EXPECT_EQ(Vertices(RendererOf("Quad")).at(0), "(10, 20, 0) uv (0, 0) 0 255 0 255");
    EXPECT_EQ(registered->get_Count(), 1);
}
} // namespace
