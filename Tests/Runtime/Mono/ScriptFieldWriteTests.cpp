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
#include "Tests/Support/LogCapture.h"

namespace FieldTests
{
using namespace Oxbind;
using System::Collections::Generic::List;

static std::vector<std::string>& CallbackOrder()
{
    static std::vector<std::string> order;
    return order;
}

class BaseData : public System::Object
{
    OXBIND_CLASS(BaseData, System::Object)
public:
    int32_t a = 1;
};

class DerivedData : public BaseData
{
    OXBIND_CLASS(DerivedData, BaseData)
public:
    int32_t b = 2;
};

// Every field kind, in declaration order.
class AllKinds : public System::Object
{
    OXBIND_CLASS(AllKinds, System::Object)
public:
    bool flag = true;
    int32_t number = 0x11223344;
    Ref<System::String> text;
    Ref<System::String> nothing;
    Ref<Array<int32_t>> empty;
    Ref<Array<int32_t>> none;
    Ref<List<uint8_t>> bytes;
    QuarnEngine::Matrix4x4 matrix;
    Ref<QuarnEngine::Transform> target;
    Ref<QuarnEngine::GUIStyle> style;
    Ref<QuarnEngine::Gradient> gradient;
    Ref<DerivedData> nested;
};

enum class IntEnum : int32_t
{
    A
};
enum class ByteEnum : uint8_t
{
    A
};
enum class ShortEnum : int16_t
{
    A
};

} // namespace FieldTests
OXBIND_ENUM(FieldTests::IntEnum)
OXBIND_ENUM(FieldTests::ByteEnum)
OXBIND_ENUM(FieldTests::ShortEnum)
namespace FieldTests
{
using namespace Oxbind;
using System::Collections::Generic::List;

class Selection : public System::Object
{
    OXBIND_CLASS(Selection, System::Object)
public:
    int32_t kept;
    int32_t readOnly;
    int32_t notSerialized;
    int32_t hidden;
    int32_t marked;
    bool flag;
    Ref<Selection> self;
    int64_t wide;
    Ref<Array<int64_t>> wideArray;
    Ref<List<int64_t>> wideList;
    IntEnum intEnum;
    ByteEnum byteEnum;
    ShortEnum shortEnum;
    int32_t dotted;
    static int32_t s_Static;
};
int32_t Selection::s_Static = 0;

class PrivateKept : public System::Object
{
    OXBIND_CLASS(PrivateKept, System::Object)
public:
    int32_t hidden;
};

// An engine object may refer to one of its own class.
class SelfLink : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(SelfLink, QuarnEngine::MonoBehaviour)
public:
    Ref<SelfLink> other;
};

class Pong;
class Ping : public System::Object
{
    OXBIND_CLASS(Ping, System::Object)
public:
    Ref<Pong> pong;
    int32_t v;
};
class Pong : public System::Object
{
    OXBIND_CLASS(Pong, System::Object)
public:
    Ref<Ping> ping;
    int32_t w;
};

class InnerCallback : public System::Object, public QuarnEngine::ISerializationCallbackReceiver
{
    OXBIND_CLASS(InnerCallback, System::Object)
public:
    int32_t value = 0;
    void OnBeforeSerialize() override
    {
        CallbackOrder().push_back("inner");
        value = 7;
    }
    void OnAfterDeserialize() override { CallbackOrder().push_back("inner after"); }
};

class OuterCallback : public System::Object, public QuarnEngine::ISerializationCallbackReceiver
{
    OXBIND_CLASS(OuterCallback, System::Object)
public:
    int32_t value = 0;
    Ref<InnerCallback> inner;
    Ref<Array<Ref<InnerCallback>>> elements;
    Ref<QuarnEngine::GUIStyle> style;
    void OnBeforeSerialize() override
    {
        CallbackOrder().push_back("outer");
        value = 5;
    }
    void OnAfterDeserialize() override { CallbackOrder().push_back("outer after"); }
};

struct PointStruct
{
    int32_t x, y;
    OXBIND_STRUCT(PointStruct)
};

class Collections : public System::Object
{
    OXBIND_CLASS(Collections, System::Object)
public:
    Ref<Array<QuarnEngine::Vector3>> points;
    Ref<List<int64_t>> longs;
    Ref<List<char16_t>> chars;
    Ref<Array<Ref<System::String>>> texts;
    Ref<Array<Ref<QuarnEngine::RectOffset>>> offsets;
    Ref<Array<Ref<BaseData>>> datas;
    Ref<Array<PointStruct>> structs;
    Ref<Array<Ref<QuarnEngine::Transform>>> refs;
    Ref<List<int32_t>> nullList;
};

// The benchmark's value-field class.
class Values : public System::Object
{
    OXBIND_CLASS(Values, System::Object)
public:
    int32_t i;
    float f;
    QuarnEngine::Vector3 position;
    QuarnEngine::Quaternion rotation;
    bool on;
};
} // namespace FieldTests

OXBIND_DEFINE_CLASS(FieldTests, BaseData)
void FieldTests::BaseData::Bind(ClassBuilder<BaseData>& c)
{
    c.Serializable();
    c.Field("a", &BaseData::a);
}
OXBIND_DEFINE_CLASS(FieldTests, DerivedData)
void FieldTests::DerivedData::Bind(ClassBuilder<DerivedData>& c)
{
    c.Serializable();
    c.Field("b", &DerivedData::b);
}
OXBIND_DEFINE_CLASS(FieldTests, AllKinds)
void FieldTests::AllKinds::Bind(ClassBuilder<AllKinds>& c)
{
    c.Field("flag", &AllKinds::flag);
    c.Field("number", &AllKinds::number);
    c.Field("text", &AllKinds::text);
    c.Field("nothing", &AllKinds::nothing);
    c.Field("empty", &AllKinds::empty);
    c.Field("none", &AllKinds::none);
    c.Field("bytes", &AllKinds::bytes);
    c.Field("matrix", &AllKinds::matrix);
    c.Field("target", &AllKinds::target);
    c.Field("style", &AllKinds::style);
    c.Field("gradient", &AllKinds::gradient);
    c.Field("nested", &AllKinds::nested);
}
OXBIND_DEFINE_ENUM(FieldTests, IntEnum) { c.Value("A", FieldTests::IntEnum::A); }
OXBIND_DEFINE_ENUM(FieldTests, ByteEnum) { c.Value("A", FieldTests::ByteEnum::A); }
OXBIND_DEFINE_ENUM(FieldTests, ShortEnum) { c.Value("A", FieldTests::ShortEnum::A); }
OXBIND_DEFINE_CLASS(FieldTests, Selection)
void FieldTests::Selection::Bind(ClassBuilder<Selection>& c)
{
    c.Field("kept", &Selection::kept);
    c.Field("readOnly", &Selection::readOnly).ReadOnly();
    c.Field("notSerialized", &Selection::notSerialized).NotSerialized();
    c.Field("hidden", &Selection::hidden, Access::Private);
    c.Field("marked", &Selection::marked, Access::Private).Attribute<QuarnEngine::SerializeField>();
    c.Field("flag", &Selection::flag);
    c.Field("self", &Selection::self);
    c.Field("wide", &Selection::wide);
    c.Field("wideArray", &Selection::wideArray);
    c.Field("wideList", &Selection::wideList);
    c.Field("intEnum", &Selection::intEnum);
    c.Field("byteEnum", &Selection::byteEnum);
    c.Field("shortEnum", &Selection::shortEnum);
    c.Field("a.b", &Selection::dotted);
    c.StaticField("s_Static", &Selection::s_Static);
}
OXBIND_DEFINE_CLASS(FieldTests, PrivateKept)
void FieldTests::PrivateKept::Bind(ClassBuilder<PrivateKept>& c)
{
    c.Attribute<QuarnEngine::SerializePrivateVariables>();
    c.Field("hidden", &PrivateKept::hidden, Access::Private);
}
OXBIND_DEFINE_CLASS(FieldTests, SelfLink)
void FieldTests::SelfLink::Bind(ClassBuilder<SelfLink>& c) { c.Field("other", &SelfLink::other); }
OXBIND_DEFINE_CLASS(FieldTests, Ping)
void FieldTests::Ping::Bind(ClassBuilder<Ping>& c)
{
    c.Serializable();
    c.Field("pong", &Ping::pong);
    c.Field("v", &Ping::v);
}
OXBIND_DEFINE_CLASS(FieldTests, Pong)
void FieldTests::Pong::Bind(ClassBuilder<Pong>& c)
{
    c.Serializable();
    c.Field("ping", &Pong::ping);
    c.Field("w", &Pong::w);
}
OXBIND_DEFINE_CLASS(FieldTests, InnerCallback)
void FieldTests::InnerCallback::Bind(ClassBuilder<InnerCallback>& c)
{
    c.Serializable();
    c.Implements<QuarnEngine::ISerializationCallbackReceiver>();
    c.Field("value", &InnerCallback::value);
    c.Method("OnBeforeSerialize", &InnerCallback::OnBeforeSerialize);
    c.Method("OnAfterDeserialize", &InnerCallback::OnAfterDeserialize);
}
OXBIND_DEFINE_CLASS(FieldTests, OuterCallback)
void FieldTests::OuterCallback::Bind(ClassBuilder<OuterCallback>& c)
{
    c.Implements<QuarnEngine::ISerializationCallbackReceiver>();
    c.Field("value", &OuterCallback::value);
    c.Field("inner", &OuterCallback::inner);
    c.Field("elements", &OuterCallback::elements);
    c.Field("style", &OuterCallback::style);
    c.Method("OnBeforeSerialize", &OuterCallback::OnBeforeSerialize);
    c.Method("OnAfterDeserialize", &OuterCallback::OnAfterDeserialize);
}
OXBIND_DEFINE_STRUCT(FieldTests, PointStruct)
void FieldTests::PointStruct::Bind(ClassBuilder<PointStruct>& c)
{
    c.Serializable();
    c.Field("x", &PointStruct::x);
    c.Field("y", &PointStruct::y);
}
OXBIND_DEFINE_CLASS(FieldTests, Collections)
void FieldTests::Collections::Bind(ClassBuilder<Collections>& c)
{
    c.Field("points", &Collections::points);
    c.Field("longs", &Collections::longs);
    c.Field("chars", &Collections::chars);
    c.Field("texts", &Collections::texts);
    c.Field("offsets", &Collections::offsets);
    c.Field("datas", &Collections::datas);
    c.Field("structs", &Collections::structs);
    c.Field("refs", &Collections::refs);
    c.Field("nullList", &Collections::nullList);
}
OXBIND_DEFINE_CLASS(FieldTests, Values)
void FieldTests::Values::Bind(ClassBuilder<Values>& c)
{
    c.Field("i", &Values::i);
    c.Field("f", &Values::f);
    c.Field("position", &Values::position);
    c.Field("rotation", &Values::rotation);
    c.Field("on", &Values::on);
}

void BindScriptFieldTestClasses(Oxbind::AssemblyBuilder& a)
{
    using namespace FieldTests;
    a.Class<BaseData>().Class<DerivedData>().Class<AllKinds>().Class<IntEnum>().Class<ByteEnum>().Class<ShortEnum>();
    a.Class<Selection>().Class<PrivateKept>().Class<SelfLink>().Class<Ping>().Class<Pong>().Class<InnerCallback>();
    a.Class<OuterCallback>().Class<Values>().Class<PointStruct>().Class<Collections>();
}

namespace
{
using namespace FieldTests;
using ::testing::ElementsAre;
typedef MonoTest ScriptFieldWriteTest;

// The bytes the write pass produces for a script object.
std::vector<uint8_t> WriteFields(ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache = nullptr)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    TransferScriptingObject(writer, instance, klass, cache);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template<class T>
std::vector<uint8_t> WriteNative(T& value)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    value.Transfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template<class T>
std::vector<uint8_t> WriteObject(const Ref<T>& object)
{
    return WriteFields(reinterpret_cast<ScriptingObject*>(object.GetObject()), reinterpret_cast<ScriptingClass*>(T::StaticClass()));
}

// Little-endian expected stream.
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& U8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    Bytes& F32(float v)
    {
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        return I32(bits);
    }
    Bytes& Raw(const std::vector<uint8_t>& more)
    {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
};

// The offset of the first differing byte (the shorter length when one is a prefix), or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(n);
}

ScriptingClass* ClassOf(TypeInfo* klass)
{
    return reinterpret_cast<ScriptingClass*>(klass);
}

template<class W, class N>
N& NativeOf(const Ref<W>& wrapper)
{
    return *static_cast<N*>(wrapper->m_Ptr);
}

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
    // read-only, not serialized, plain private, own class, long, long[], short enum, dotted name.
    EXPECT_THAT(QueueOf(ClassOf(Selection::StaticClass())),
                ElementsAre(Row("kept", 0x800), Row("marked", 0x800), Row("flag", 0x900), Row("wideList", 0x800),
                            Row("intEnum", 0x800), Row("byteEnum", 0x800)));
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Unsupported enum type 'FieldTests.ShortEnum' used for field 'shortEnum' in class 'Selection'"));

    EXPECT_THAT(QueueOf(ClassOf(PrivateKept::StaticClass())), ElementsAre(Row("hidden", 0x800)));
    // A field of its own class stays when the class is an engine object.
    EXPECT_THAT(QueueOf(ClassOf(SelfLink::StaticClass())), ElementsAre(Row("other", 0x800)));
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
    MonoScriptCache* cache = BuildMonoScriptCache(ClassOf(Ping::StaticClass()), 1, nullptr);
    EXPECT_EQ(WriteFields(reinterpret_cast<ScriptingObject*>(New<Ping>().GetObject()), cache->klass, cache).size(), 36u);
    EXPECT_EQ(capture.EntryCount(), 1u);
    cache->Release();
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
    outer->style->Cleanup();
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
    MonoScriptCache* cache = BuildMonoScriptCache(ClassOf(Values::StaticClass()), 2, nullptr);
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
    MonoScriptCache* cache = BuildMonoScriptCache(ClassOf(Values::StaticClass()), 3, nullptr);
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
