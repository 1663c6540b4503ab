/*
 * Registers the script classes of the field tests with Oxbind and implements the helpers that run
 * a write pass over them. Each Bind gives the runtime a class's fields by name, together with the
 * flags and attributes that decide which of them take part in serialization; the C++ members
 * themselves carry none of this. BindScriptFieldTestClasses then adds the classes to an assembly
 * builder. Classes nested as plain data in other classes are marked Serializable, while those used
 * only as the outermost object mostly are not. The callback log is one shared list that the
 * callback methods append to and tests clear.
 */
#include "Tests/Runtime/Mono/ScriptFieldTestClasses.h"

#include <gtest/gtest.h>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"

// A function-local static is built on first use, so a callback can log at any time without
// depending on the initialisation order between source files. Callers get the list itself and can
// clear it.
std::vector<std::string>& FieldTests::CallbackOrder()
{
    static std::vector<std::string> order;
    return order;
}
// A static data member needs this one definition outside the class, since Bind takes its address.
int32_t FieldTests::Selection::s_Static = 0;

OXBIND_DEFINE_CLASS(FieldTests, BaseData)
void FieldTests::BaseData::Bind(ClassBuilder<BaseData>& c)
{
    c.Serializable();
    c.Field("a", &BaseData::a);
}
// Only b is bound here. The inherited a is bound by BaseData, so a field walk has to visit the
// base class to find it.
OXBIND_DEFINE_CLASS(FieldTests, DerivedData)
void FieldTests::DerivedData::Bind(ClassBuilder<DerivedData>& c)
{
    c.Serializable();
    c.Field("b", &DerivedData::b);
}
// The order of these calls matches the member order in the header. Keep both in step when adding a
// kind.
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
OXBIND_DEFINE_CLASS(FieldTests, ScoreChanged)
// Serializable, as compiled delegate types are: only the delegate rule keeps its fields out.
void FieldTests::ScoreChanged::Bind(ClassBuilder<ScoreChanged>& c) { c.Serializable(); }
OXBIND_DEFINE_CLASS(FieldTests, Selection)
void FieldTests::Selection::Bind(ClassBuilder<Selection>& c)
{
    // Serializable, so that only the own-class rule keeps "self" out.
    c.Serializable();
    // The first five fields are all int32_t, so what separates them in a field selection is only
    // how they are bound here, not their type.
    c.Field("kept", &Selection::kept);
    c.Field("readOnly", &Selection::readOnly).ReadOnly();
    c.Field("notSerialized", &Selection::notSerialized).NotSerialized();
    c.Field("hidden", &Selection::hidden, Access::Private);
    // Differs from "hidden" only by the SerializeField attribute, which makes the pair a direct
    // check of what that attribute does for a private field.
    c.Field("marked", &Selection::marked, Access::Private).Attribute<QuarnEngine::SerializeField>();
    c.Field("flag", &Selection::flag);
    // The field type is Selection itself. Compare SelfLink, where the class derives from
    // MonoBehaviour and the field is a reference to an engine object instead of nested data.
    c.Field("self", &Selection::self);
    c.Field("wide", &Selection::wide);
    c.Field("unsignedWide", &Selection::unsignedWide);
    c.Field("unsignedInt", &Selection::unsignedInt);
    c.Field("shortInt", &Selection::shortInt);
    c.Field("unsignedShort", &Selection::unsignedShort);
    c.Field("letter", &Selection::letter);
    c.Field("wideArray", &Selection::wideArray);
    c.Field("wideList", &Selection::wideList);
    c.Field("intEnum", &Selection::intEnum);
    c.Field("byteEnum", &Selection::byteEnum);
    c.Field("shortEnum", &Selection::shortEnum);
    // The script name is a plain string and need not match the member. A dot cannot appear in a
    // C++ identifier, so the member is called dotted.
    c.Field("a.b", &Selection::dotted);
    c.Field("onChanged", &Selection::onChanged);
    // Bound through StaticField because it has no place inside an instance; the address is that of
    // the single shared variable.
    c.StaticField("s_Static", &Selection::s_Static);
}
OXBIND_DEFINE_CLASS(FieldTests, PrivateKept)
void FieldTests::PrivateKept::Bind(ClassBuilder<PrivateKept>& c)
{
    // The attribute sits on the class, and the field below has none of its own. That sets it apart
    // from Selection, where a private field is marked one at a time.
    c.Attribute<QuarnEngine::SerializePrivateVariables>();
    c.Field("hidden", &PrivateKept::hidden, Access::Private);
}
OXBIND_DEFINE_CLASS(FieldTests, SelfLink)
void FieldTests::SelfLink::Bind(ClassBuilder<SelfLink>& c) { c.Field("other", &SelfLink::other); }
// Ping and Pong hold each other, and both are Serializable, so the attribute does not end the
// chain. A walk that follows nested types goes Ping, Pong, Ping and so on until something else
// stops it. The link is bound before the int in both classes, so the cycle is met first.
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
    // The interface is declared to the script runtime separately from the C++ base class, and the
    // two methods below are bound under the interface's method names. All three calls belong
    // together.
    c.Implements<QuarnEngine::ISerializationCallbackReceiver>();
    c.Field("value", &InnerCallback::value);
    c.Method("OnBeforeSerialize", &InnerCallback::OnBeforeSerialize);
    c.Method("OnAfterDeserialize", &InnerCallback::OnAfterDeserialize);
}
// The outer class binds its own value first, then a single inner object, an array of them and a
// style, so one pass can reach callbacks at two levels.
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
// Bound as a struct: its values sit inline in an array, unlike the class types, which are reached
// through a Ref.
OXBIND_DEFINE_STRUCT(FieldTests, PointStruct)
void FieldTests::PointStruct::Bind(ClassBuilder<PointStruct>& c)
{
    c.Serializable();
    c.Field("x", &PointStruct::x);
    c.Field("y", &PointStruct::y);
}
// Each field uses a different element kind, among them an engine struct, 64-bit integers, 16-bit
// characters, strings, nested objects, a script struct and engine references.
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

OXBIND_DEFINE_ENUM(FieldTests, LongEnum) { c.Value("A", FieldTests::LongEnum::A); }
OXBIND_DEFINE_CLASS(FieldTests, Packed)
void FieldTests::Packed::Bind(ClassBuilder<Packed>& c)
{
    c.Field("flag", &Packed::flag);
    c.Field("text", &Packed::text);
    c.Field("after", &Packed::after);
    c.Field("matrix", &Packed::matrix);
}
// The field after is bound last, behind four collections of variable length, so it only reads back
// correctly if each of them consumed exactly its own bytes.
OXBIND_DEFINE_CLASS(FieldTests, Arrays)
void FieldTests::Arrays::Bind(ClassBuilder<Arrays>& c)
{
    c.Field("ints", &Arrays::ints);
    c.Field("list", &Arrays::list);
    c.Field("datas", &Arrays::datas);
    c.Field("texts", &Arrays::texts);
    c.Field("after", &Arrays::after);
}
OXBIND_DEFINE_CLASS(FieldTests, Holder)
void FieldTests::Holder::Bind(ClassBuilder<Holder>& c)
{
    c.Serializable();
    c.Field("target", &Holder::target);
    c.Field("value", &Holder::value);
}
// The remap tests compare the recorded ids with this binding order, so moving a field here changes
// their expected list.
OXBIND_DEFINE_CLASS(FieldTests, References)
void FieldTests::References::Bind(ClassBuilder<References>& c)
{
    c.Implements<QuarnEngine::ISerializationCallbackReceiver>();
    c.Field("single", &References::single);
    c.Field("many", &References::many);
    c.Field("nested", &References::nested);
    c.Field("holders", &References::holders);
    c.Field("style", &References::style);
    c.Field("plain", &References::plain);
    c.Field("number", &References::number);
    c.Method("OnBeforeSerialize", &References::OnBeforeSerialize);
    c.Method("OnAfterDeserialize", &References::OnAfterDeserialize);
}
OXBIND_DEFINE_CLASS(FieldTests, Scored)
void FieldTests::Scored::Bind(ClassBuilder<Scored>& c)
{
    c.Field("flag", &Scored::flag);
    c.Field("longs", &Scored::longs);
    c.Field("datas", &Scored::datas);
    c.Field("names", &Scored::names);
    c.Field("owner", &Scored::owner);
    c.Field("colors", &Scored::colors);
    c.Field("wide", &Scored::wide);
    c.Field("score", &Scored::score);
}
// Nothing is bound, because the class is only needed for its name. That name is 129 characters
// long, just one more than 128, so shortening it even slightly removes the case it stands for.
OXBIND_DEFINE_CLASS(FieldTests, AScriptComponentClassWhoseNameRunsOnAndOnWellPastTheOneHundredAndTwentyEightBytesThatTheReferenceTypeNameBufferOnceHeldForItsNode)
void FieldTests::AScriptComponentClassWhoseNameRunsOnAndOnWellPastTheOneHundredAndTwentyEightBytesThatTheReferenceTypeNameBufferOnceHeldForItsNode::Bind(ClassBuilder<AScriptComponentClassWhoseNameRunsOnAndOnWellPastTheOneHundredAndTwentyEightBytesThatTheReferenceTypeNameBufferOnceHeldForItsNode>&) {}
OXBIND_DEFINE_CLASS(FieldTests, PointsAtLongName)
void FieldTests::PointsAtLongName::Bind(ClassBuilder<PointsAtLongName>& c) { c.Field("target", &PointsAtLongName::target); }

// Each class and enum defined above has to be listed here as well; a new one needs its macro, its
// Bind and an entry in this list. Enums are added with the same Class call.
void BindScriptFieldTestClasses(Oxbind::AssemblyBuilder& a)
{
    using namespace FieldTests;
    a.Class<BaseData>().Class<DerivedData>().Class<AllKinds>().Class<IntEnum>().Class<ByteEnum>().Class<ShortEnum>();
    a.Class<ScoreChanged>().Class<Selection>().Class<PrivateKept>().Class<SelfLink>().Class<Ping>().Class<Pong>().Class<InnerCallback>();
    a.Class<OuterCallback>().Class<Values>().Class<PointStruct>().Class<Collections>();
    a.Class<LongEnum>().Class<Packed>().Class<Arrays>().Class<Holder>().Class<References>().Class<Scored>();
    a.Class<AScriptComponentClassWhoseNameRunsOnAndOnWellPastTheOneHundredAndTwentyEightBytesThatTheReferenceTypeNameBufferOnceHeldForItsNode>().Class<PointsAtLongName>();
}


// Writes the instance as the given class and returns the raw bytes. The class is passed in and not
// read from the object, so the caller decides which fields are considered.
std::vector<uint8_t> FieldTests::WriteFields(ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    TransferScriptingObject(writer, instance, klass, cache);
    // The writer is completed before the bytes are copied out, so that buffered output is
    // included. EXPECT is used because an ASSERT returns without a value and would not compile in
    // this function; after a failure the bytes are still returned.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Only the pointer type changes: the runtime's TypeInfo is used directly as the engine's
// ScriptingClass, with no lookup in between.
ScriptingClass* FieldTests::ScriptClassOf(TypeInfo* klass)
{
    return reinterpret_cast<ScriptingClass*>(klass);
}

