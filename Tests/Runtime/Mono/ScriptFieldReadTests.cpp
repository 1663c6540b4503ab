// The binary read pass over script fields: the round trip of the write pass's fixture, kept and
// replaced collections, created objects and callbacks, leaf layouts, and damaged streams.

#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Runtime/Mono/ScriptFieldTestClasses.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
using namespace FieldTests;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using System::Collections::Generic::List;
typedef MonoTest ScriptFieldReadTest;

// Reads `bytes` into the object's fields; `image`, when given, is the active resource image.
template<class T>
void ReadInto(const Ref<T>& object, const std::vector<uint8_t>& bytes, ResourceImage* image = nullptr)
{
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader source(data);
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(0);
    cache.InitRead(source, 0, data.size());
    ResourceImageGroup group;
    group.resourceImages[kResourceImageDefault] = image;
    cache.InitResourceImages(group);
    if (image != nullptr)
        cache.SetActiveResourceImage(kResourceImageDefault);
    TransferScriptingObject(reader, reinterpret_cast<ScriptingObject*>(object.GetObject()), ScriptClassOf(T::StaticClass()), nullptr);
    EXPECT_EQ(cache.GetActiveResourceImage(), nullptr);
    cache.End();
}

template<class T>
Ref<T> WrapperOf(Object& object)
{
    return Ref<T>(reinterpret_cast<T*>(Scripting::ScriptingWrapperFor(&object)));
}

GUIStyle& NativeStyle(const Ref<QuarnEngine::GUIStyle>& style)
{
    return NativeOf<QuarnEngine::GUIStyle, GUIStyle>(style);
}

TEST_F(ScriptFieldReadTest, TheWritePassFixtureReadsBackWhole)
{
    Quarn::GameObject& go = NewGameObject("T");
    Ref<AllKinds> written = New<AllKinds>();
    written->flag = true;
    written->text = "abc"_s;
    written->empty = Array<int32_t>::New(3);
    for (int i = 0; i < 3; ++i)
        written->empty->Data()[i] = 10 + i;
    written->bytes = New<List<uint8_t>>();
    written->bytes->Add(4);
    float* matrix = &written->matrix.m00;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    written->target = WrapperOf<QuarnEngine::Transform>(go.GetComponentTransform());
    written->style = New<QuarnEngine::GUIStyle>();
    NativeStyle(written->style).m_Name = "hello";
    NativeStyle(written->style).m_Border.m_Left = 3;
    written->gradient = New<QuarnEngine::Gradient>();
    written->nested = New<DerivedData>();
    written->nested->a = 5;
    written->nested->b = 6;
    const std::vector<uint8_t> bytes = WriteObject(written);

    // Same-length array and a nested object already there; null list, style and gradient.
    Ref<AllKinds> read = New<AllKinds>();
    read->number = 0;
    read->flag = false;
    Ref<Array<int32_t>> sameLength = Array<int32_t>::New(3);
    read->empty = sameLength;
    Ref<DerivedData> nested = New<DerivedData>();
    read->nested = nested;
    LogCapture capture;
    ReadInto(read, bytes);
    EXPECT_EQ(capture.EntryCount(), 0u);

    EXPECT_EQ(WriteObject(read), bytes);
    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->number, 0x11223344);
    EXPECT_EQ(read->empty.GetObject(), sameLength.GetObject());
    EXPECT_EQ(read->empty->Data()[2], 12);
    EXPECT_EQ(read->nested.GetObject(), nested.GetObject());
    EXPECT_EQ(read->nested->b, 6);
    EXPECT_EQ(read->target.GetObject(), written->target.GetObject());
    EXPECT_EQ(std::memcmp(&read->matrix, &written->matrix, sizeof(written->matrix)), 0);
    ASSERT_NE(read->bytes, nullptr);
    EXPECT_EQ(read->bytes->get_Count(), 1);
    ASSERT_NE(read->style, nullptr);
    EXPECT_EQ(NativeStyle(read->style).m_Name, "hello");
    // The engine's GUIStyle has no "InternalOnAfterDeserialize": the wrapper only gets its record.
    EXPECT_NE(read->style->m_Ptr, nullptr);
    // A null string and a null array read back as empty ones.
    EXPECT_EQ(read->nothing->ToUTF8(), "");
    ASSERT_NE(read->none, nullptr);
    EXPECT_EQ(read->none->get_Length(), 0);
    // The gradients' native objects go with their finalisers, which nothing runs at exit.
    written->gradient->Finalize();
    if (read->gradient)
        read->gradient->Finalize();
}

TEST_F(ScriptFieldReadTest, ListsKeepTheirBackingArrayOnlyForTheSameCount)
{
    // The capacity tells the backing array: 16 is the one the list had, 5 a new one.
    struct ListCase
    {
        int written;
        int capacity;
    };
    for (const ListCase& c : {ListCase{3, 16}, ListCase{5, 5}})
    {
        SCOPED_TRACE(c.written);
        Ref<Arrays> source = New<Arrays>();
        source->list = New<List<int32_t>>();
        for (int i = 0; i < c.written; ++i)
            source->list->Add(i + 1);
        Ref<Arrays> read = New<Arrays>();
        read->list = New<List<int32_t>>(16);
        for (int i = 0; i < 3; ++i)
            read->list->Add(0);
        ReadInto(read, WriteObject(source));
        EXPECT_EQ(read->list->get_Count(), c.written);
        EXPECT_EQ(read->list->get_Capacity(), c.capacity);
        EXPECT_EQ((*read->list)[c.written - 1], c.written);
    }
}

TEST_F(ScriptFieldReadTest, CallbacksRunInnermostFirstAndStylesAreMadeForNullFields)
{
    Ref<OuterCallback> source = New<OuterCallback>();
    source->elements = Array<Ref<InnerCallback>>::New(2);
    const std::vector<uint8_t> bytes = WriteObject(source);
    Ref<OuterCallback> read = New<OuterCallback>();
    CallbackOrder().clear();
    ReadInto(read, bytes);
    EXPECT_THAT(CallbackOrder(), ElementsAre("inner after", "inner after", "inner after", "outer after"));
    EXPECT_EQ(read->value, 5);
    ASSERT_NE(read->inner, nullptr);
    EXPECT_EQ(read->inner->value, 7);
    ASSERT_NE(read->style, nullptr);
    // The engine's GUIStyle has no "InternalOnAfterDeserialize": the wrapper only gets its record.
    EXPECT_NE(read->style->m_Ptr, nullptr);
}

TEST_F(ScriptFieldReadTest, LeafLayouts)
{
    Bytes stream;
    stream.U8(2).U8(0xEE).U8(0xEE).U8(0xEE);                           // bool 2, then alignment
    stream.I32(5).U8('a').U8('b').U8(0).U8('c').U8('d').U8(0).U8(0).U8(0); // 12 bytes of string
    stream.I32(77);
    for (int i = 0; i < 16; ++i)
        stream.F32(float(i)); // row by row
    Ref<Packed> read = New<Packed>();
    ReadInto(read, stream.data);
    EXPECT_EQ(reinterpret_cast<const uint8_t&>(read->flag), 1);
    EXPECT_EQ(read->text->ToUTF8(), "ab");
    EXPECT_EQ(read->after, 77);
    const float* m = &read->matrix.m00;
    EXPECT_EQ(m[4], 1.0f); // e01
    EXPECT_EQ(m[1], 4.0f); // e10
    // The read is the exact inverse of the write.
    std::vector<uint8_t> rewritten = WriteObject(read);
    EXPECT_EQ(std::vector<uint8_t>(rewritten.end() - 64, rewritten.end()), std::vector<uint8_t>(stream.data.end() - 64, stream.data.end()));
}

TEST_F(ScriptFieldReadTest, DamagedStreamsAreRefusedWithTheirBoundsErrorsAndNothingAllocated)
{
    struct DamageCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // The field after the damage: still read from the stream where the refused length left
        // the reader inside it, else zero.
        int32_t after = 0;
    };
    const int32_t kHuge = 0x7fffffff;
    const DamageCase cases[] = {
        {"cut inside the fields", Bytes().I32(0).I32(1).data},
        {"negative count", Bytes().I32(-1).I32(0).data},
        {"oversized count", Bytes().I32(kHuge).data},
        {"negative list count", Bytes().I32(0).I32(-5).data},
        {"oversized nested-object count", Bytes().I32(0).I32(0).I32(kHuge).data},
        {"oversized string length", Bytes().I32(0).I32(0).I32(0).I32(1).I32(kHuge).I32(9).data, 9},
        {"negative string length", Bytes().I32(0).I32(0).I32(0).I32(1).I32(-2).I32(9).data, 9},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<Arrays> read = New<Arrays>();
        read->after = 3;
        LogCapture capture;
        ReadInto(read, c.bytes);
        // The stream ends where the object does, so the refused read passes both: two reports.
        ASSERT_EQ(capture.EntryCount(), 2u);
        EXPECT_THAT(capture.Messages()[0], StartsWith("The file 'MemoryStream' is corrupted!"));
        EXPECT_EQ(capture.Messages()[1], capture.Messages()[0]);
        // The damaged containers read as empty.
        EXPECT_EQ(read->after, c.after);
        ASSERT_NE(read->ints, nullptr);
        ASSERT_NE(read->texts, nullptr);
        EXPECT_EQ(read->texts->get_Length() == 0 || read->texts->Data()[0]->ToUTF8().empty(), true);
        EXPECT_EQ(read->datas->get_Length(), 0);
    }

    // A stream of another layout: an int where the string's length belongs.
    Ref<Packed> packed = New<Packed>();
    LogCapture capture;
    ReadInto(packed, Bytes().U8(1).U8(0).U8(0).U8(0).I32(0x11223344).I32(5).data);
    EXPECT_EQ(capture.EntryCount(), 2u);
    EXPECT_EQ(packed->text->ToUTF8(), "");
    EXPECT_EQ(packed->after, 5);
}

TEST_F(ScriptFieldReadTest, ACutStreamStillRunsTheCallbacks)
{
    Ref<OuterCallback> read = New<OuterCallback>();
    CallbackOrder().clear();
    LogCapture capture;
    ReadInto(read, Bytes().I32(4).data);
    EXPECT_EQ(capture.EntryCount(), 2u);
    EXPECT_EQ(read->value, 4);
    ASSERT_NE(read->inner, nullptr);
    EXPECT_EQ(read->inner->value, 0);
    ASSERT_NE(read->elements, nullptr);
    EXPECT_EQ(read->elements->get_Length(), 0);
    ASSERT_NE(read->style, nullptr);
    EXPECT_THAT(CallbackOrder(), ElementsAre("inner after", "outer after"));
}

TEST_F(ScriptFieldReadTest, AReferenceToAnObjectOfAnotherClassReadsAsNull)
{
    Quarn::GameObject& go = NewGameObject("G");
    const int transformID = go.GetComponentTransform().GetInstanceID();
    Ref<References> read = New<References>();
    LogCapture capture;
    // single: the game object; many: [game object, transform]; the rest empty.
    GUIStyle defaults;
    ReadInto(read, Bytes()
                       .I32(go.GetInstanceID()).I32(0)
                       .I32(2).I32(go.GetInstanceID()).I32(0).I32(transformID).I32(0)
                       .I32(0).I32(0).I32(0).I32(0)
                       .Raw(WriteNative(defaults))
                       .I32(0).I32(0)
                       .data);
    EXPECT_EQ(read->single, nullptr);
    ASSERT_EQ(read->many->get_Length(), 2);
    EXPECT_EQ(read->many->Data()[0], nullptr);
    EXPECT_EQ(read->many->Data()[1].GetObject(), WrapperOf<QuarnEngine::Transform>(go.GetComponentTransform()).GetObject());
    const std::string expected = "The reference in field 'single' of class 'References' is to an object of class 'GameObject', which is "
                                 "not a 'Transform'; the reference is dropped.";
    const std::string expectedElement = "The reference in field 'many' of class 'References' is to an object of class 'GameObject', "
                                        "which is not a 'Transform'; the reference is dropped.";
    EXPECT_THAT(capture.Messages(), ElementsAre(expected, expectedElement));
}

TEST_F(ScriptFieldReadTest, AnActiveResourceImageTakesTwoIntegersAndLeavesTheCollection)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/image.resS";
    ASSERT_TRUE(WriteBytesToFile(std::vector<uint8_t>(16, 1).data(), 16, path));
    ResourceImage image(path, false);
    Ref<Arrays> read = New<Arrays>();
    LogCapture capture;
    // ints from the image (count 2 at offset 4), then the list from the stream again.
    ReadInto(read, Bytes().I32(2).I32(4).I32(1).I32(42).I32(0).I32(0).I32(8).data, &image);
    EXPECT_EQ(capture.EntryCount(), 0u);
    ASSERT_NE(read->ints, nullptr);
    EXPECT_EQ(read->ints->get_Length(), 0);
    ASSERT_EQ(read->list->get_Count(), 1);
    EXPECT_EQ((*read->list)[0], 42);
    EXPECT_EQ(read->after, 8);
}

// Plain values stored back to back are copied as one run while the run lies in the source's
// current block; across a block boundary, and in a cut stream, they are read value by value.
TEST_F(ScriptFieldReadTest, RunsOfPlainValuesAcrossBlocksAndCuts)
{
    // 40 bytes an object, so over the 256-byte blocks of a memory source the runs start at every
    // offset and some straddle a boundary.
    const int kObjects = 20;
    Bytes stream;
    for (int n = 0; n < kObjects; ++n)
        stream.I32(n).F32(float(n) * 0.5f).F32(1).F32(2).F32(float(n)).F32(0).F32(0).F32(float(-n)).F32(1).U8(uint8_t(n & 1)).U8(0).U8(0).U8(0);
    dynamic_array<uint8_t> data;
    data.assign(stream.data.data(), stream.data.data() + stream.data.size());
    MonoScriptCache* cache = BuildMonoScriptCache(ScriptClassOf(Values::StaticClass()), 5, nullptr);
    Ref<Array<Ref<Values>>> objects = Array<Ref<Values>>::New(kObjects);
    {
        MemoryCacheReader source(data);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, data.size());
        for (int n = 0; n < kObjects; ++n)
        {
            objects->Data()[n] = New<Values>();
            TransferScriptingObject(reader, reinterpret_cast<ScriptingObject*>(objects->Data()[n].GetObject()),
                                    ScriptClassOf(Values::StaticClass()), cache);
        }
        EXPECT_EQ(reader.GetCachedReader().End(), data.size());
    }
    cache->Release();
    for (int n = 0; n < kObjects; ++n)
    {
        SCOPED_TRACE(n);
        const Values& v = *objects->Data()[n];
        EXPECT_EQ(v.i, n);
        EXPECT_EQ(v.f, float(n) * 0.5f);
        EXPECT_EQ(v.position.x, 1.0f);
        EXPECT_EQ(v.position.z, float(n));
        EXPECT_EQ(v.rotation.z, float(-n));
        EXPECT_EQ(v.rotation.w, 1.0f);
        EXPECT_EQ(v.on, (n & 1) != 0);
    }

    // Cut inside the position: what lies before the cut is kept.
    Ref<Values> cut = New<Values>();
    cut->position = {5, 5, 5};
    cut->rotation = {5, 5, 5, 5};
    cut->on = true;
    LogCapture capture;
    ReadInto(cut, Bytes().I32(7).F32(1.5f).F32(3).F32(4).data);
    EXPECT_EQ(capture.EntryCount(), 2u);
    EXPECT_EQ(cut->i, 7);
    EXPECT_EQ(cut->f, 1.5f);
    EXPECT_EQ(cut->position.x, 0.0f);
    EXPECT_EQ(cut->rotation.w, 0.0f);
    EXPECT_FALSE(cut->on);
}
} // namespace

// A bool right after a run is copied with it: a stored 2 still reads as 1, and a stream ending
// right after the bool (no alignment bytes) reads as it does value by value.
TEST_F(ScriptFieldReadTest, ABoolEndingARunIsReadWithIt)
{
    const auto stream = [](uint8_t on) {
        return Bytes().I32(7).F32(1.5f).F32(1).F32(2).F32(3).F32(0).F32(0).F32(0).F32(1).U8(on);
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t errors;
    };
    const Case cases[] = {
        {"aligned", stream(2).U8(0).U8(0).U8(0).data, 0},
        // The alignment passes the end of the stream and of the object: both are reported.
        {"no alignment bytes", stream(2).data, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<Values> read = New<Values>();
        LogCapture capture;
        ReadInto(read, c.bytes);
        EXPECT_EQ(capture.EntryCount(), c.errors);
        EXPECT_EQ(read->i, 7);
        EXPECT_EQ(read->position.z, 3.0f);
        EXPECT_EQ(read->rotation.w, 1.0f);
        uint8_t on;
        std::memcpy(&on, &read->on, 1);
        EXPECT_EQ(on, 1);
        EXPECT_EQ(WriteObject(read), stream(1).U8(0).U8(0).U8(0).data);
    }
}
