/*
 * Holds the state shared by the test scripts and the tests that run them, and lists the script
 * classes for the assembly builder. Scripts append lines through Note, and a test reads the same
 * vector through ScriptNotes after running its frames. ScriptFrame shares a frame counter the same
 * way, by mutable reference. Nothing here clears the notes or advances the counter; both are left
 * to the callers.
 */
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Tests/Scripts/QuarnEngine/ApplicationScripts.h"
#include "Tests/Scripts/QuarnEngine/CanvasScripts.h"
#include "Tests/Scripts/QuarnEngine/TextScripts.h"
#include "Tests/Scripts/QuarnEngine/EventScripts.h"
#include "Tests/Scripts/QuarnEngine/InputScripts.h"
#include "Tests/Scripts/QuarnEngine/LoadingScripts.h"
#include "Tests/Scripts/QuarnEngine/MeshScripts.h"
#include "Tests/Scripts/QuarnEngine/MouseScripts.h"
#include "Tests/Scripts/QuarnEngine/RenderingScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

std::vector<std::string>& ScriptNotes()
{
    // Built on the first call, so noting needs no set-up; growth of the vector may move its
    // strings, so keep no reference to one.
    static std::vector<std::string> notes;
    return notes;
}

void Note(const std::string& line)
{
    ScriptNotes().push_back(line);
}

int& ScriptFrame()
{
    // Stays 0 until a caller writes it; the first frame counts as 1.
    static int frame = 0;
    return frame;
}

void RegisterQuarnEngineTestScripts(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngineTests;
    // Scenes name a script by its class name as a string, so a new test script has to be listed
    // here as well as declared.
    assembly.Class<ProbeA>().Class<ProbeB>().Class<Lifetime>().Class<FrameClock>().Class<Invoker>().Class<Starter>().Class<Sleeper>().Class<Mark>().Class<Settings>().Class<Searcher>();
    assembly.Class<MathTable>().Class<LayersAndGradients>().Class<RandomTable>().Class<EngineGrid>().Class<TransformTable>().Class<Deactivator>().Class<Detacher>();
    assembly.Class<PhysicsQueries>().Class<BodyPusher>().Class<Physics2DQueries>().Class<HitChurn>().Class<PhysicsReceivers>();
    assembly.Class<CollisionNotes2D>().Class<ControllerHitNotes>();
    assembly.Class<FloatEvent>().Class<ListenerBase>().Class<Listener>().Class<EventHost>().Class<DestroyedTargetHost>().Class<StoredEventHost>();
    assembly.Class<InputReader>().Class<KeyboardUser>().Class<AppReader>().Class<PrefsUser>().Class<LogListener>().Class<DebugUser>().Class<AuthorizationWaiter>();
    assembly.Class<NeedsOne>().Class<NeedsTwo>().Class<NeedsMore>().Class<Single>().Class<SingleDerived>().Class<EditMode>().Class<EditModeDerived>().Class<AttributeProbe>();
    assembly.Class<ResourceProbe>();
    assembly.Class<RenderTexturePixels>().Class<CameraQueries>().Class<MaterialTable>().Class<TextureTable>().Class<DestroyedReceivers>();
    assembly.Class<CanvasTable>().Class<TextTable>().Class<TextMeshWriter>();
    assembly.Class<ProceduralMesh>().Class<MeshGuards>().Class<SpriteTable>();
    assembly.Class<MouseNotes>().Class<MouseCounter>();
}
