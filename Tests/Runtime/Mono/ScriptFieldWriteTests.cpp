// The binary write pass over script fields: command queues built from the run time's field records,
// golden bytes of every field kind, field selection, callbacks and created objects, and the
// installation of a class's cached queues by two racing threads.

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Runtime/Mono/ScriptFieldTestClasses.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScripting.h"

namespace
{
using namespace FieldTests;
using ::testing::ElementsAre;
typedef MonoTest ScriptFieldWriteTest;

TEST_F(ScriptFieldWriteTest, EveryFieldKindHasItsGoldenBytes)
{
    Ref<AllKinds> object = New<AllKinds>();
    object->text = "abc"_s;
    object->empty = Array<int32_t>::New(0);
    object->bytes = New<System::Collections::Generic::List<uint8_t>>(8);
    for (uint8_t v = 1; v <= 5; ++v)
        object->bytes->Add(v);
    float* matrix = &object->matrix.m00;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i); // column-major: element (r, c) = 4c + r
    object->target = New<QuarnEngine::Transform>();
    object->target->m_QuarnRuntimeReferenceData.instanceID = 42;
    object->style = New<QuarnEngine::GUIStyle>();
    NativeOf<QuarnEngine::GUIStyle, GUIStyle>(object->style).m_Name = "hello";
    NativeOf<QuarnEngine::GUIStyle, GUIStyle>(object->style).m_Border.m_Left = 3;
    object->gradient = New<QuarnEngine::Gradient>();

    Bytes expected;
    expected.U8(1).U8(0).U8(0).U8(0).I32(0x11223344);
    expected.I32(3).U8('a').U8('b').U8('c').U8(0);
    expected.I32(0);                   // null string
    expected.I32(0).I32(0);            // empty and null int[]
    expected.I32(5).U8(1).U8(2).U8(3).U8(4).U8(5).U8(0).U8(0).U8(0);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            expected.F32(float(4 * column + row));
    expected.I32(42).I32(0);           // instance id, no file remapping
    // The style: name of 5 bytes and 3 of padding, then the states straight away.
    expected.I32(5).U8('h').U8('e').U8('l').U8('l').U8('o').U8(0).U8(0).U8(0);
    for (int state = 0; state < 8; ++state)
        expected.I32(0).I32(0).F32(0).F32(0).F32(0).F32(1);
    expected.I32(3).I32(0).I32(0).I32(0);
    for (int offset = 1; offset < 4; ++offset)
        expected.I32(0).I32(0).I32(0).I32(0);
    expected.I32(0).I32(0);            // font
    expected.I32(0).I32(0).I32(0);     // size, style, alignment
    expected.U8(0).U8(1).U8(0).U8(0);  // word wrap, rich text
    expected.I32(0).I32(0).F32(0).F32(0).F32(0).F32(0);
    expected.U8(1).U8(0).U8(0).U8(0);  // stretch width, stretch height
    GradientNEW defaultGradient;
    std::vector<uint8_t> gradientBytes = WriteNative(defaultGradient);
    ASSERT_EQ(gradientBytes.size(), 68u);
    expected.Raw(gradientBytes);
    expected.I32(1).I32(2);            // base-class field first

    LogCapture capture;
    std::vector<uint8_t> written = WriteObject(object);
    EXPECT_EQ(written.size(), expected.data.size());
    EXPECT_EQ(FirstDifference(written, expected.data), -1);
    EXPECT_EQ(capture.EntryCount(), 0u);
    // Writing leaves the null collections null and made the null nested object.
    EXPECT_EQ(object->none, nullptr);
    ASSERT_NE(object->nested, nullptr);
    EXPECT_EQ(object->nested->a, 1);
    // The gradient's native object goes with its finaliser, which nothing runs at exit.
    object->gradient->Finalize();
}

TEST_F(ScriptFieldWriteTest, CollectionsWriteTheirCountAndElements)
{
    using System::Collections::Generic::List;
    Ref<Collections> object = New<Collections>();
    object->points = Array<QuarnEngine::Vector3>::New(2);
    object->points->Data()[0] = {1, 2, 3};
    object->points->Data()[1] = {4, 5, 6};
    object->longs = New<List<int64_t>>();
    object->longs->Add(1);
    object->longs->Add(-1);
    object->chars = New<List<char16_t>>();
    object->chars->Add(u'A');
    object->texts = Array<Ref<System::String>>::New(3);
    object->texts->Data()[0] = "x"_s;
    object->texts->Data()[2] = System::String::New("a\0b", 3); // cut at the zero character
    object->offsets = Array<Ref<QuarnEngine::RectOffset>>::New(2);
    object->offsets->Data()[0] = New<QuarnEngine::RectOffset>();
    NativeOf<QuarnEngine::RectOffset, RectOffset>(object->offsets->Data()[0]).m_Left = 1;
    object->datas = Array<Ref<BaseData>>::New(1);
    object->structs = Array<PointStruct>::New(2);
    object->structs->Data()[0] = {7, 8};
    object->structs->Data()[1] = {9, 10};
    object->refs = Array<Ref<QuarnEngine::Transform>>::New(2);
    object->refs->Data()[0] = New<QuarnEngine::Transform>();
    object->refs->Data()[0]->m_QuarnRuntimeReferenceData.instanceID = 9;

    Bytes expected;
    expected.I32(2).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
    expected.I32(2).I32(1).I32(0).I32(-1).I32(-1);
    expected.I32(1).U8('A').U8(0).U8(0).U8(0);
    expected.I32(3).I32(1).U8('x').U8(0).U8(0).U8(0).I32(0).I32(1).U8('a').U8(0).U8(0).U8(0);
    expected.I32(2).I32(1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
    expected.I32(1).I32(1);
    expected.I32(2).I32(7).I32(8).I32(9).I32(10);
    expected.I32(2).I32(9).I32(0).I32(0).I32(0);
    expected.I32(0);
    std::vector<uint8_t> written = WriteObject(object);
    EXPECT_EQ(FirstDifference(written, expected.data), -1);

    // Null class elements were replaced by constructed instances; native and reference elements,
    // and the null list, stay as they were.
    EXPECT_NE(object->datas->Data()[0], nullptr);
    EXPECT_EQ(object->offsets->Data()[1], nullptr);
    EXPECT_EQ(object->refs->Data()[1], nullptr);
    EXPECT_EQ(object->nullList, nullptr);
}

struct CommandRow
{
    std::string name;
    int metaFlags;
};

std::vector<CommandRow> QueueOf(ScriptingClass* klass)
{
    SerializationCommandQueueBuilder builder;
    BuildSerializationCommandQueueArgs args;
    args.klass = klass;
    args.commonClasses = &GetScriptingManager().GetCommonClasses();
    args.signature.transferType = kTransferTypeBinaryWrite;
    BuildSerializationCommandQueueFor(args, builder, false);
    std::vector<CommandRow> rows;
    for (const SerializationCommand& command : builder.commands)
        if (command.arguments.staticInfo.fieldName != nullptr)
            rows.push_back({command.arguments.staticInfo.fieldName, command.arguments.staticInfo.metaFlags});
    return rows;
}

MATCHER_P2(Row, name, flags, "")
{
    return arg.name == name && arg.metaFlags == flags;
}

TEST_F(ScriptFieldWriteTest, FieldSelection)
{
    LogCapture capture;
    // Kept: public, SerializeField, bool (0x900), List<long>, int and byte enums. Skipped: static,
    // read-only, not serialized, plain private, own class (serializable), long, ulong, uint, short,
    // ushort, char, long[], short enum, dotted name, delegate.
    EXPECT_THAT(QueueOf(ScriptClassOf(Selection::StaticClass())),
                ElementsAre(Row("kept", 0x800), Row("marked", 0x800), Row("flag", 0x900), Row("wideList", 0x800),
                            Row("intEnum", 0x800), Row("byteEnum", 0x800)));
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Unsupported enum type 'FieldTests.ShortEnum' used for field 'shortEnum' in class 'Selection'"));

    EXPECT_THAT(QueueOf(ScriptClassOf(PrivateKept::StaticClass())), ElementsAre(Row("hidden", 0x800)));
    // A field of its own class stays when the class is an engine object.
    EXPECT_THAT(QueueOf(ScriptClassOf(SelfLink::StaticClass())), ElementsAre(Row("other", 0x800)));
}

TEST_F(ScriptFieldWriteTest, DepthLimitSkipsClassFieldsWithOneError)
{
    LogCapture capture;
    Ref<Ping> top = New<Ping>();
    std::vector<uint8_t> bytes = WriteObject(top);
    // v and w of depths 8 down to 0, innermost first; the class fields at depth 8 are skipped.
    EXPECT_EQ(bytes.size(), 9u * 4u);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Serialization depth limit exceeded at 'FieldTests::Ping'. There may be an object composition "
                            "cycle in one or more of your serialized classes."));

    // Filling a cache builds four queues and still reports once.
    capture.Clear();
    MonoScriptCache* cache = BuildMonoScriptCache(ScriptClassOf(Ping::StaticClass()), 1, nullptr);
    EXPECT_EQ(WriteFields(reinterpret_cast<ScriptingObject*>(New<Ping>().GetObject()), cache->klass, cache).size(), 36u);
    EXPECT_EQ(capture.EntryCount(), 1u);
    cache->Release();

    // The error names the class's script asset, found only on the main thread: a loading thread
    // may not search the assets.
    const int scriptID = CreateScriptAsset(ScriptClassOf(Ping::StaticClass())).GetInstanceID();
    for (bool mainThread : {true, false})
    {
        SCOPED_TRACE(mainThread ? "main thread" : "loading thread");
        capture.Clear();
        MonoScriptCache* pingCache = BuildMonoScriptCache(ScriptClassOf(Ping::StaticClass()), 1, nullptr);
        auto build = [&] {
            ScopedThreadAttach attach(scripting_domain_get());
            TransferRequestSignature write;
            write.transferType = kTransferTypeBinaryWrite;
            bool depth = false;
            EXPECT_NE(FindCommandsInCache(pingCache, write, depth), nullptr);
        };
        if (mainThread)
            build();
        else
            std::thread(build).join();
        pingCache->Release();
        const std::vector<CapturedLogEntry> entries = capture.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].objectInstanceID, mainThread ? scriptID : 0);
    }
}

TEST_F(ScriptFieldWriteTest, CallbacksRunOuterFirstAndCreatedObjectsStay)
{
    CallbackOrder().clear();
    Ref<OuterCallback> outer = New<OuterCallback>();
    outer->elements = Array<Ref<InnerCallback>>::New(2);
    std::vector<uint8_t> bytes = WriteObject(outer);
    EXPECT_THAT(CallbackOrder(), ElementsAre("outer", "inner", "inner", "inner"));
    // Both values were set by the callbacks before they were written.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20),
              Bytes().I32(5).I32(7).I32(2).I32(7).I32(7).data);
    ASSERT_NE(outer->inner, nullptr);
    EXPECT_NE(outer->elements->Data()[0], nullptr);
    EXPECT_NE(outer->elements->Data()[1], nullptr);
    // The style was written as defaults and the field stays null.
    EXPECT_EQ(outer->style, nullptr);
    GUIStyle defaults;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()), WriteNative(defaults));
}

TEST_F(ScriptFieldWriteTest, AWrapperWithoutNativeObjectWritesDefaultsAndNamesTheField)
{
    Ref<OuterCallback> outer = New<OuterCallback>();
    outer->style = New<QuarnEngine::GUIStyle>();
    // Its finaliser frees the record and clears m_Ptr.
    outer->style->Finalize();
    LogCapture capture;
    std::vector<uint8_t> bytes = WriteObject(outer);
    GUIStyle defaults;
    std::vector<uint8_t> tail = WriteNative(defaults);
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(tail.size()), bytes.end()), tail);
    EXPECT_THAT(capture.Messages(), ElementsAre("The GUIStyle in field 'style' has no native object; its default value is used."));
}

TEST_F(ScriptFieldWriteTest, RacingThreadsInstallOneSetOfQueues)
{
    MonoScriptCache* cache = BuildMonoScriptCache(ScriptClassOf(Values::StaticClass()), 2, nullptr);
    TransferRequestSignature write;
    write.transferType = kTransferTypeBinaryWrite;
    const SerializationCommandQueue* seen[2] = {nullptr, nullptr};
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                void* token = AttachScriptingThread(scripting_domain_get());
                bool depth = false;
                seen[t] = FindCommandsInCache(cache, write, depth);
                DetachScriptingThread(token);
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], cache->serializationData.load()->Get(write));
    EXPECT_EQ(cache->serializationData.load()->count, 4);
    cache->Release();
}

// The losing thread frees what it built (LeakSanitizer checks) and uses the winner's queues.
const SerializationCommandQueue* s_WinnerQueue = nullptr;
void LetAnotherThreadWin(const MonoScriptCache* cache)
{
    SetCachedSerializationDataBuiltHook(nullptr);
    std::thread winner([cache] {
        void* token = AttachScriptingThread(scripting_domain_get());
        TransferRequestSignature write;
        write.transferType = kTransferTypeBinaryWrite;
        bool depth = false;
        s_WinnerQueue = FindCommandsInCache(cache, write, depth);
        DetachScriptingThread(token);
    });
    winner.join();
}

TEST_F(ScriptFieldWriteTest, TheThreadThatLosesTheInstallationUsesTheWinnersQueues)
{
    MonoScriptCache* cache = BuildMonoScriptCache(ScriptClassOf(Values::StaticClass()), 3, nullptr);
    TransferRequestSignature write;
    write.transferType = kTransferTypeBinaryWrite;
    const int lostBefore = CachedSerializationDataRacesLost();
    SetCachedSerializationDataBuiltHook(&LetAnotherThreadWin);
    bool depth = false;
    const SerializationCommandQueue* loser = FindCommandsInCache(cache, write, depth);
    EXPECT_EQ(CachedSerializationDataRacesLost(), lostBefore + 1);
    ASSERT_NE(s_WinnerQueue, nullptr);
    EXPECT_EQ(loser, s_WinnerQueue);
    EXPECT_EQ(loser->size(), 5u);
    cache->Release();
}
} // namespace
