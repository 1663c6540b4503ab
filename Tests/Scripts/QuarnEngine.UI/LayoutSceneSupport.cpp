/*
 * Gives the layout scenes their script assembly, their data folder and their read-back helpers.
 * The fixture hands the builder an assembly name with a registration function, through which the
 * scene's counting scaler is resolved, and it extends the script scene's content with depth
 * texture shaders and built-in resources so that the canvas can be drawn. Once frames have run,
 * the helpers look objects up by name and read native components directly. They dereference what
 * they find, so the named object and its component must exist.
 */
#include "Tests/Scripts/QuarnEngine.UI/LayoutSceneSupport.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

OXBIND_DEFINE_CLASS(LayoutSceneScripts, DirtyCounter)

void LayoutSceneScripts::DirtyCounter::Bind(Oxbind::ClassBuilder<DirtyCounter>& c)
{
    c.Field("vertices", &DirtyCounter::vertices);
    c.Field("material", &DirtyCounter::material);
    c.Method("Vertices", &DirtyCounter::Vertices);
    c.Method("Material", &DirtyCounter::Material);
}

OXBIND_DEFINE_CLASS(LayoutSceneScripts, CountingScaler)

void LayoutSceneScripts::CountingScaler::Bind(Oxbind::ClassBuilder<CountingScaler>& c)
{
    c.Field("writes", &CountingScaler::writes);
    c.Override("HandleScaleWithScreenSize", &CountingScaler::HandleScaleWithScreenSize, Oxbind::Access::Protected);
}

void LayoutSceneScripts::CountingScaler::HandleScaleWithScreenSize()
{
    Oxbind::Ref<QuarnEngine::Canvas> canvas = GetComponent<QuarnEngine::Canvas>();
    const float before = canvas->get_scaleFactor();
    CanvasScaler::HandleScaleWithScreenSize();
    if (canvas->get_scaleFactor() != before)
        ++writes;
}

namespace
{
void RegisterLayoutScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<LayoutSceneScripts::DirtyCounter>().Class<LayoutSceneScripts::CountingScaler>();
}
} // namespace

TestAssembly LayoutSceneBase::SceneScripts() const
{
    return {kLayoutAssemblyName, &RegisterLayoutScripts};
}

// The builder runs the scripts, so the components' stored fields are their constructed defaults.
std::function<void()> LayoutSceneBase::ScriptFields() const
{
    // An empty lambda rather than an empty std::function, which would throw when called.
    return [] {};
}

DataFolderContent LayoutSceneBase::Content() const
{
    const DataFolderContent scene = ScriptSceneFixture::Content();
    const std::string folder = DataFolder();
    // The scene content and the folder are captured by copy because the writer calls this after
    // Content has returned.
    return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
        scene(writer, files);
        AddDepthTextureShaders(writer, files);
        WriteBuiltinResources(folder);
    };
}

UI::RectTransform& NativeRect(const char* gameObject)
{
    return *FindGameObject(gameObject)->QueryComponent<UI::RectTransform>();
}

const UI::CanvasRenderer& RendererOf(const char* gameObject)
{
    return *FindGameObject(gameObject)->QueryComponent<UI::CanvasRenderer>();
}

Placed PlacedIn(const char* child, const char* parent)
{
    UI::RectTransform& rect = NativeRect(child);
    const Rectf own = rect.GetRect();
    const Rectf outer = NativeRect(parent).GetRect();
    const Vector3f local = rect.GetLocalPosition();
    // The local position is the child's pivot seen from the parent's, and each rect's x and y are
    // offsets from its own pivot. In a 300 wide parent with centred pivots, a 90 wide child at x =
    // -95 gives -95 - 45 + 150 = 10. Scale and rotation are not taken into account.
    const float left = local.x + own.x - outer.x;
    // Measured downwards from the parent's top edge: a 40 high child centred in a 100 high parent
    // gives 50 - (0 - 20 + 40) = 30.
    const float top = (outer.y + outer.height) - (local.y + own.y + own.height);
    return {left, top, own.width, own.height};
}
