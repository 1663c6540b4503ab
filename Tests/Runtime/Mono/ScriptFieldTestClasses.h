// Script classes of the script-field pass tests, in the test assembly.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Scripts/QuarnEngine/Gradient.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"

// A forward declaration is enough, since the cache is only passed on by pointer.
class MonoScriptCache;

namespace FieldTests
{
using namespace Oxbind;
using System::Collections::Generic::List;

// The serialization callbacks run so far.
std::vector<std::string>& CallbackOrder();

// The default is not zero, and differs from the one in DerivedData, so written bytes show which
// field they came from and cannot be mistaken for cleared memory.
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
    // Four different bytes make a wrong byte order visible: in little-endian order they are 44 33
    // 22 11.
    int32_t number = 0x11223344;
    // The Ref fields start out null, so a test can set text and leave nothing alone to get both
    // cases of the same type in one object. The same goes for empty and none.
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

// The four enums differ in their underlying type, with sizes of 4, 1, 2 and 8 bytes, so code that
// assumes an enum is as wide as an int fails on three of them. A is 0 in each.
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
enum class LongEnum : int64_t
{
    A
};

} // namespace FieldTests
// The macro is used at global scope with qualified names, which is why the namespace is closed
// above and opened again below. The enums must be complete by this point.
OXBIND_ENUM(FieldTests::IntEnum)
OXBIND_ENUM(FieldTests::ByteEnum)
OXBIND_ENUM(FieldTests::ShortEnum)
OXBIND_ENUM(FieldTests::LongEnum)
namespace FieldTests
{
using namespace Oxbind;
using System::Collections::Generic::List;

// Fields of a delegate type are never serialized.
class ScoreChanged : public System::MulticastDelegate
{
    OXBIND_CLASS(ScoreChanged, System::MulticastDelegate)
};

// The members are all public in C++ so that tests can reach them. Whether the script runtime sees
// one as private, read-only or not serialized is set in Bind, so a change here alone does not
// alter the selection.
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
    uint64_t unsignedWide;
    uint32_t unsignedInt;
    int16_t shortInt;
    uint16_t unsignedShort;
    char16_t letter;
    Ref<Array<int64_t>> wideArray;
    Ref<List<int64_t>> wideList;
    IntEnum intEnum;
    ByteEnum byteEnum;
    ShortEnum shortEnum;
    int32_t dotted;
    Ref<ScoreChanged> onChanged;
    static int32_t s_Static;
};

class PrivateKept : public System::Object
{
    OXBIND_CLASS(PrivateKept, System::Object)
public:
    // Public here but bound as private; the class attribute set in Bind is what the case depends
    // on.
    int32_t hidden;
};

// An engine object may refer to one of its own class.
class SelfLink : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(SelfLink, QuarnEngine::MonoBehaviour)
public:
    Ref<SelfLink> other;
};

// Ping and Pong refer to each other, so one of them has to be declared ahead. A Ref member needs
// only the name.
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
    // Changes the field as well as logging the call. A stream that holds 7 and not the initial 0
    // shows that the callback ran before the field was written.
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
    // Uses 5 where the inner class uses 7, so the two values can be told apart in one stream.
    void OnBeforeSerialize() override
    {
        CallbackOrder().push_back("outer");
        value = 5;
    }
    void OnAfterDeserialize() override { CallbackOrder().push_back("outer after"); }
};

struct PointStruct
{
    // Two adjacent ints give 8 bytes per element, stored one after another inside
    // Array<PointStruct>.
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

// Leaf layouts of the read pass: a bool, a string, an int and a matrix.
class Packed : public System::Object
{
    OXBIND_CLASS(Packed, System::Object)
public:
    // The Ref that follows needs pointer alignment, so there is padding after this bool in memory.
    // Offsets in the object therefore do not match positions in a stream.
    bool flag = false;
    Ref<System::String> text;
    // Follows a string of variable length, so its value shows whether the read ended the string at
    // the right position.
    int32_t after = 0;
    QuarnEngine::Matrix4x4 matrix;
};

// Collections whose array objects survive a read of the same length.
class Arrays : public System::Object
{
    OXBIND_CLASS(Arrays, System::Object)
public:
    Ref<Array<int32_t>> ints;
    Ref<List<int32_t>> list;
    Ref<Array<Ref<BaseData>>> datas;
    Ref<Array<Ref<System::String>>> texts;
    int32_t after = 0;
};

// A nested object holding a reference.
class Holder : public System::Object
{
    OXBIND_CLASS(Holder, System::Object)
public:
    // When a pass creates a Holder for a null field, this starts out null and is still visited,
    // which gives the id functor a 0.
    Ref<QuarnEngine::Transform> target;
    int32_t value = 0;
};

// Every place a reference can sit, with both callbacks.
class References : public System::Object, public QuarnEngine::ISerializationCallbackReceiver
{
    OXBIND_CLASS(References, System::Object)
public:
    Ref<QuarnEngine::Transform> single;
    Ref<Array<Ref<QuarnEngine::Transform>>> many;
    Ref<Holder> nested;
    Ref<Array<Ref<Holder>>> holders;
    Ref<QuarnEngine::GUIStyle> style;
    // Neither this array nor the number below holds a reference, so a remap pass has no id to
    // report for them.
    Ref<Array<int32_t>> plain;
    int32_t number = 0;
    // Logged by both kinds of remap pass, whereas the callback below is expected only when the
    // pass rewrites.
    void OnBeforeSerialize() override { CallbackOrder().push_back("references before"); }
    void OnAfterDeserialize() override { CallbackOrder().push_back("references after"); }
};

// A script component with fields of its own; also the type-tree fixture.
class Scored : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Scored, QuarnEngine::MonoBehaviour)
public:
    bool flag = false;
    Ref<List<int64_t>> longs;
    Ref<Array<Ref<BaseData>>> datas;
    Ref<Array<Ref<System::String>>> names;
    Ref<QuarnEngine::GameObject> owner;
    Ref<Array<QuarnEngine::Color32>> colors;
    // Has a 64-bit underlying type, so it takes 8 bytes in the object, unlike the 4-byte score
    // after it.
    LongEnum wide = LongEnum::A;
    int32_t score = 0;
};

// A reference to a script class whose name does not fit 128 bytes.
class AScriptComponentClassWhoseNameRunsOnAndOnWellPastTheOneHundredAndTwentyEightBytesThatTheReferenceTypeNameBufferOnceHeldForItsNode : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(AScriptComponentClassWhoseNameRunsOnAndOnWellPastTheOneHundredAndTwentyEightBytesThatTheReferenceTypeNameBufferOnceHeldForItsNode, QuarnEngine::MonoBehaviour)
};
// The reference is the only field, so the long class name is reached through the type of a field
// and not through the object being written.
class PointsAtLongName : public System::Object
{
    OXBIND_CLASS(PointsAtLongName, System::Object)
public:
    Ref<AScriptComponentClassWhoseNameRunsOnAndOnWellPastTheOneHundredAndTwentyEightBytesThatTheReferenceTypeNameBufferOnceHeldForItsNode> target;
};

// The bytes the write pass produces for a script object.
std::vector<uint8_t> WriteFields(ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache = nullptr);
// Calls the native object's own Transfer with the same writer setup as WriteFields, so the two
// results can be compared byte for byte. Keep both setups the same, or differences will come from
// the writer and not from the data.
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

// Uses the class of T, not the object's actual class: a Ref<BaseData> that points at a DerivedData
// is written as BaseData.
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
        // Shifts an unsigned copy and keeps the low 8 bits each time, so the result does not
        // depend on the host's byte order. For 258 (0x102) it appends 02 01 00 00, and for -1 four
        // times FF.
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    Bytes& F32(float v)
    {
        int32_t bits;
        // Copying the bits avoids reading a float through an int pointer, which C++ does not
        // allow. 1.0f has the bits 0x3F800000 and is appended as 00 00 80 3F.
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
inline long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Only the common length is compared, so neither vector is read past its end.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return long(i);
    // Reached when the common part is equal. {1, 2} against {1, 2, 3} gives 2, the first index
    // that only one of them has; two empty vectors give -1.
    return a.size() == b.size() ? -1 : long(n);
}

ScriptingClass* ScriptClassOf(TypeInfo* klass);

// Reaches the native object behind a script wrapper. The cast is unchecked, so N must be the type
// m_Ptr really points to, and the wrapper and its pointer must not be null. The reference is valid
// only as long as that native object lives.
template<class W, class N>
N& NativeOf(const Ref<W>& wrapper)
{
    return *static_cast<N*>(wrapper->m_Ptr);
}

} // namespace FieldTests
