// Script stack traces on log entries, post-processing, wrappers of engine objects and the
// serializer's class and field inspection.

#include <gtest/gtest.h>

#include <thread>

#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/StackTrace.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/LogCapture.h"

using namespace ScriptingTests;

namespace
{
// Goes through Callee::LogFromScript, so the entry is made inside an internal call with two script
// frames open. Calling DebugStringToFile straight from a test would have no frames to list.
void LogFromScript(int mode)
{
    ScriptingInvocation invocation(scripting_class_get_method_from_name(Callee::StaticClass(), "LogFromScript", 1));
    invocation.AddInt(mode);
    invocation.Invoke();
}
}

TEST_F(ScriptingTest, MainThreadLogEntriesCarryTheScriptStackTrace)
{
    struct Case
    {
        int mode;
        const char* stacktrace;
        const char* stripped;
    };
    // Frames are listed innermost first. The bracket is built from the file and line given to
    // DebugStringToFile, here Game.cpp and 42. kDontExtractStacktraceLine leaves out the bracket
    // and the blank line before it, and kDontExtractStacktrace leaves both forms empty.
    const Case cases[] = {
        // The bracketed source line is dropped by the stripping post-process.
        {kLog, "QuarnEngine.Debug:Log(Object)\nGame.Player:Update()\n\n[Game.cpp line 42]",
         "QuarnEngine.Debug:Log(Object)\nGame.Player:Update()\n"},
        {kLog | int(kDontExtractStacktraceLine), "QuarnEngine.Debug:Log(Object)\nGame.Player:Update()\n",
         "QuarnEngine.Debug:Log(Object)\nGame.Player:Update()\n"},
        {kLog | int(kDontExtractStacktrace), "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        LogCapture capture;
        LogFromScript(c.mode);
        ASSERT_EQ(capture.EntryCount(), 1u);
        EXPECT_EQ(capture.Entries()[0].message, "from script");
        EXPECT_EQ(capture.Entries()[0].stacktrace, c.stacktrace);
        EXPECT_EQ(capture.Entries()[0].strippedStacktrace, c.stripped);
    }

    // Outside any script call the script side has no frames: no trace.
    LogCapture capture;
    DebugStringToFile("plain", 0, "Engine.cpp", 1, kLog);
    EXPECT_EQ(capture.Entries()[0].stacktrace, "");
}

TEST_F(ScriptingTest, ExtractingOutsideTheLogSinkGivesTheSameTrace)
{
    std::string stripped;
    std::string trace;
    std::string file = "x.cpp";
    int line = 1;
    static const Oxbind::FrameMethod s_Update{"Game", "Player", "Update", ""};
    // The frame lasts until this scope object dies at the end of the test. It supplies the one
    // script line in the trace; the bracket comes from file and line.
    const Oxbind::ScriptFrameScope frame(s_Update);
    ExtractStacktrace("direct", stripped, trace, 0, file, &line, kLog, 0);
    EXPECT_EQ(trace, "Game.Player:Update()\n\n[x.cpp line 1]");
    EXPECT_EQ(stripped, "Game.Player:Update()\n");
}

TEST_F(ScriptingTest, WorkerThreadLogEntriesGetNoTrace)
{
    LogCapture capture;
    static const Oxbind::FrameMethod s_Run{"Game", "Worker", "Run", ""};
    const Oxbind::ScriptFrameScope frame(s_Run);
    // The frame above belongs to the test's own thread, and the worker's entry must not pick it
    // up. Joining before the checks makes sure the entry has arrived.
    std::thread worker([] { DebugStringToFile("from worker", 0, "Worker.cpp", 3, kLog); });
    worker.join();
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].stacktrace, "");
}

TEST_F(ScriptingTest, PostprocessingSetsTheProjectFolderFirst)
{
    // The starting text must vanish: the result string is replaced, not appended to.
    std::string result = "unchanged";
    PostprocessStacktrace("QuarnEngine.A:B()\nQuarnEngine.C:D()\nGame.C:D()\n", result);
    EXPECT_EQ(result, "QuarnEngine.C:D()\nGame.C:D()\n");
    // The placeholder folder is set before the first post-process and removed from every line.
    PostprocessStacktrace("Game.E:F() (at OxbindTOBEIMPLEMENTEDAssets/E.cs:3)\n", result);
    EXPECT_EQ(result, "Game.E:F() (at Assets/E.cs:3)\n");
}

TEST_F(ScriptingTest, WrappersCarryTheInstanceIDAndThePointer)
{
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(nullptr), 0);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(nullptr), nullptr);

    Object* gameObject = Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kObjectCreateLocked);
    ScriptingObject* wrapper = Scripting::ScriptingWrapperFor(gameObject);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_STREQ(scripting_class_get_name(scripting_object_get_class(wrapper)), "GameObject");
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), gameObject->GetInstanceID());
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), gameObject);
    // The script side reads the same field.
    EXPECT_EQ(reinterpret_cast<QuarnEngine::Object*>(wrapper)->GetCachedPtr(), gameObject);
    // Asking again gives the same script object, not a second wrapper, so identity holds on the
    // script side.
    EXPECT_EQ(Scripting::ScriptingWrapperFor(gameObject), wrapper);

    // The nearest ancestor with a script class; none above the root.
    ScriptingObject* flares = Scripting::InstantiateScriptingWrapperForClassID(ClassID_FlareLayer);
    ASSERT_NE(flares, nullptr);
    EXPECT_STREQ(scripting_class_get_name(scripting_object_get_class(flares)), "Behaviour");
    // This wrapper was made from a class ID alone and stands for no engine object, hence the ID 0,
    // the same value a null wrapper gives.
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(flares), 0);
    EXPECT_EQ(Scripting::InstantiateScriptingWrapperForClassID(ClassID_TagManager), nullptr);

    // Destroying the engine object empties the pointer.
    DestroySingleObject(gameObject);
    // gameObject is dangling from here on and must not be read through. The wrapper outlives it
    // and gives null instead of the old address.
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), nullptr);
}

TEST_F(ScriptingTest, ClassAndFieldInspection)
{
    TypeInfo* list = Oxbind::ClassOf<Oxbind::List<int32_t> >::Get();
    EXPECT_TRUE(Scripting::IsSystemCollectionsGenericList(list));
    ScriptingField* items = Scripting::BackingArrayFieldForListOfT(list);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(scripting_field_get_name(items), "_items");
    EXPECT_FALSE(Scripting::IsSystemCollectionsGenericList(OnlyHere::StaticClass()));
    // A class that is no list gives null, so the lookup can be made without asking
    // IsSystemCollectionsGenericList first.
    EXPECT_EQ(Scripting::BackingArrayFieldForListOfT(OnlyHere::StaticClass()), nullptr);

    struct Case
    {
        int flags;
        bool isPublic;
    };
    // The access part cannot be tested bit by bit: 7 contains both bits of 6 and is still not
    // public. In 0x16 the extra 0x10 makes no difference.
    for (const Case& c : {Case{6, true}, Case{0x16, true}, Case{1, false}, Case{7, false}})
        EXPECT_EQ(Scripting::IsFieldFlagsPublic(c.flags), c.isPublic) << c.flags;

    ScriptingField* field = scripting_class_get_field_from_name(scripting_class_from_fullname("", "QuarnEngine", "Object"),
                                                                 "m_QuarnRuntimeReferenceData");
    ASSERT_NE(field, nullptr);
    // The enum is named with its namespace, the declaring class without it.
    EXPECT_EQ(Scripting::ErrorMessageForUnsupportedEnumField(field),
              "Unsupported enum type 'QuarnEngine.ReferenceData' used for field 'm_QuarnRuntimeReferenceData' in class 'Object'");
}

TEST_F(ScriptingTest, ConstructorExceptionsAreLoggedNotPropagated)
{
    LogCapture capture;
    // Null is accepted and logs nothing, so a caller need not check the object first.
    Scripting::RuntimeObjectInitLogException(nullptr);
    ScriptingObject* object = scripting_object_new(OnlyHere::StaticClass());
    Scripting::RuntimeObjectInitLogException(object);
    EXPECT_EQ(capture.EntryCount(), 0u);
}
