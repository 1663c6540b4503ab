// Class, field, method and type records as the engine reads them.
#include <cstring>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Type.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using RecordsTest = OxbindTest;

// The run time allocates the name and the caller owns it, so the text is copied into a string
// before oxbind_free releases it.
std::string TypeName(OxbindType* type)
{
    char* text = oxbind_type_get_name(type);
    std::string result(text);
    oxbind_free(text);
    return result;
}

// Counts bytes from the start of the object, header included, which is how the field records count
// too. The member has to lie inside that same object.
int32_t OffsetOf(System::Object* object, const void* member)
{
    return static_cast<int32_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(object));
}

// A virtual property and its override.
class Gauge : public System::Object
{
    // The tests read the public field `level` directly, past the accessors, to see what a setter
    // really stored.
    OXBIND_CLASS(Gauge, System::Object)
public:
    virtual int32_t get_level() { return level; }
    virtual void set_level(int32_t value) { level = value; }
    int32_t level = 0;
};

// Stores twice the value it is given and halves it on reading, so the stored number shows which
// setter ran: setting 5 leaves 10 here and 5 in the base class.
class DoubledGauge : public Gauge
{
    OXBIND_CLASS(DoubledGauge, Gauge)
public:
    int32_t get_level() override { return level / 2; }
    void set_level(int32_t value) override { level = value * 2; }
};
} // namespace

OXBIND_DEFINE_CLASS(OxbindTests, Gauge)
void Gauge::Bind(ClassBuilder<Gauge>& c)
{
    // One call makes two method records, which the slot test below finds under the names get_level
    // and set_level.
    c.VirtualProperty("level", &Gauge::get_level, &Gauge::set_level);
}

OXBIND_DEFINE_CLASS(OxbindTests, DoubledGauge)
void DoubledGauge::Bind(ClassBuilder<DoubledGauge>& c)
{
    c.OverrideProperty("level", &DoubledGauge::get_level, &DoubledGauge::set_level);
}

TEST_F(RecordsTest, FieldsAreListedInDeclarationOrderWithTheirRealOffsetsAndTypes)
{
    // A live object is needed because the expected offsets are measured from real member addresses
    // instead of being written down as numbers.
    Ref<Square> square = New<Square>();
    Square* s = square.Get();
    struct Expected
    {
        const char* name;
        int32_t offset;
        int elementType;
        const char* typeName;
    };
    // The rows stand in the order the fields are registered, the static one last with offset 0. A
    // struct and an enumeration share the element type 0x11, so only the type name tells origin
    // from layer; likewise children has an array type of its own, 0x1d, while the plain reference
    // s_Last has 0x12.
    const Expected expected[] = {
        {"size", OffsetOf(s, &s->size), 0x0c, "System.Single"},
        {"origin", OffsetOf(s, &s->origin), 0x11, "OxbindTests.Point"},
        {"visible", OffsetOf(s, &s->visible), 0x02, "System.Boolean"},
        {"layer", OffsetOf(s, &s->layer), 0x11, "OxbindTests.Layer"},
        {"children", OffsetOf(s, &s->children), 0x1d, "OxbindTests.Square[]"},
        {"s_Last", 0, 0x12, "OxbindTests.Square"},
    };
    // The iterator must start as null; the run time keeps its place in it from call to call and
    // returns null after the last field.
    void* iterator = nullptr;
    size_t i = 0;
    while (FieldInfo* field = oxbind_class_get_fields(Square::StaticClass(), &iterator))
    {
        // Stops the test before an unexpected extra field would index past the table. The count
        // after the loop catches the opposite case, a field that is missing.
        ASSERT_LT(i, std::size(expected));
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(expected[i].name, oxbind_field_get_name(field));
        EXPECT_EQ(expected[i].offset, oxbind_field_get_offset(field));
        EXPECT_EQ(expected[i].elementType, oxbind_type_get_type(oxbind_field_get_type(field)));
        EXPECT_EQ(expected[i].typeName, TypeName(oxbind_field_get_type(field)));
        EXPECT_EQ(Square::StaticClass(), oxbind_field_get_parent(field));
        ++i;
    }
    EXPECT_EQ(std::size(expected), i);

    // The lookup by name also searches base classes, unlike the iteration above, which gave no row
    // for sides.
    FieldInfo* sides = oxbind_class_get_field_from_name(Square::StaticClass(), "sides");
    ASSERT_NE(nullptr, sides);
    EXPECT_EQ(Shape::StaticClass(), oxbind_field_get_parent(sides)) << "inherited fields belong to their class";
    EXPECT_EQ(OffsetOf(s, &s->sides), oxbind_field_get_offset(sides));
    // The mask 7 keeps the access bits alone, so other flags on the field do not matter here.
    EXPECT_EQ(4u, oxbind_field_get_flags(sides) & 7u) << "protected";
    // Compared without a mask: any additional flag on the static field would fail the test.
    EXPECT_EQ(0x16u, oxbind_field_get_flags(oxbind_class_get_field_from_name(Square::StaticClass(), "s_Last")));

    // y lies 4 bytes into a bare Point, but its record also counts the header a boxed Point has.
    // With a header of 16 bytes the offset would read 20, so code working on an unboxed value has
    // to subtract the header.
    FieldInfo* y = oxbind_class_get_field_from_name(Point::StaticClass(), "y");
    EXPECT_EQ(oxbind_object_header_size() + 4, oxbind_field_get_offset(y)) << "value-type fields count as boxed";
}

TEST_F(RecordsTest, ClassRecordsDescribeKindSizeAndPlace)
{
    TypeInfo* square = FindClass("OxbindTests", "Square");
    // Records are compared by address throughout: a lookup by name must give the very record that
    // StaticClass returns.
    ASSERT_EQ(Square::StaticClass(), square);
    EXPECT_STREQ("Square", oxbind_class_get_name(square));
    EXPECT_STREQ("OxbindTests", oxbind_class_get_namespace(square));
    EXPECT_STREQ("OxbindTests.dll", oxbind_class_get_assemblyname(square));
    EXPECT_EQ(Shape::StaticClass(), oxbind_class_get_parent(square));
    // System::Object is the root, so a walk up the parents ends in null here.
    EXPECT_EQ(nullptr, oxbind_class_get_parent(System::Object::StaticClass()));
    // The instance size is that of the whole C++ object, whereas an array of Square holds
    // references, so each element takes one pointer.
    EXPECT_EQ(static_cast<int32_t>(sizeof(Square)), oxbind_class_instance_size(square));
    EXPECT_EQ(static_cast<int32_t>(sizeof(void*)), oxbind_class_array_element_size(square));
    EXPECT_TRUE(oxbind_class_is_abstract(Shape::StaticClass()));
    EXPECT_FALSE(oxbind_class_is_abstract(square));
    // FindClass tries the test assembly and then the core library, so null shows that neither
    // knows the name.
    EXPECT_EQ(nullptr, FindClass("OxbindTests", "Circle"));

    TypeInfo* point = Point::StaticClass();
    EXPECT_TRUE(oxbind_class_is_valuetype(point));
    // A Point takes 8 bytes on its own and as an array element, since arrays store value types
    // inline. Only the instance size adds the header: 24 bytes if the header has 16.
    EXPECT_EQ(8, oxbind_class_value_size(point));
    EXPECT_EQ(8, oxbind_class_array_element_size(point));
    EXPECT_EQ(oxbind_object_header_size() + 8, oxbind_class_instance_size(point));
    // The mask drops the higher flag bits, so only those named in the message are compared.
    EXPECT_EQ(0x109u, oxbind_class_get_flags(point) & 0x1ffu) << "public sealed sequential";

    TypeInfo* layer = ClassOf<Layer>::Get();
    EXPECT_TRUE(oxbind_class_is_enum(layer));
    // The underlying type has to be the same record as the plain int32_t one, not merely one of
    // equal size.
    EXPECT_EQ(ClassOf<int32_t>::Get(), oxbind_class_enum_basetype(layer));
    void* fields = nullptr;
    // The first field of an enumeration is the storage of its value; the named members follow.
    // Both calls share one iterator, so the second one goes on to Back.
    EXPECT_STREQ("value__", oxbind_field_get_name(oxbind_class_get_fields(layer, &fields)));
    EXPECT_STREQ("Back", oxbind_field_get_name(oxbind_class_get_fields(layer, &fields)));
    EXPECT_EQ("Front", Box(Layer::Front)->ToString()->ToUTF8());
    // No member of Layer has the value 3, so the text falls back to the number.
    EXPECT_EQ("3", Box(static_cast<Layer>(3))->ToString()->ToUTF8());

    EXPECT_EQ(oxbind_get_corlib(), oxbind_class_get_image(ClassOf<int32_t>::Get()));
    EXPECT_EQ(ClassOf<int32_t>::Get(), oxbind_class_from_name(oxbind_get_corlib(), "System", "Int32"));
    // Int32, String and Object each have an element type of their own; String and Object do not
    // use the general class code 0x12 that a reference to Square has.
    EXPECT_EQ(0x08, oxbind_type_get_type(oxbind_class_get_type(ClassOf<int32_t>::Get())));
    EXPECT_EQ(0x0e, oxbind_type_get_type(oxbind_class_get_type(System::String::StaticClass())));
    EXPECT_EQ(0x1c, oxbind_type_get_type(oxbind_class_get_type(System::Object::StaticClass())));
}

// A [Flags] value reads as the members it is made of, the largest taken out first and listed from
// the smallest; one they do not make up reads as its number, as 0 does without a member for it.
TEST_F(RecordsTest, AFlagsEnumerationReadsAsItsMembers)
{
    // For 7, Across takes out 3 and leaves 4, which is Top. For 5, Across does not fit because the
    // bit for 2 is missing, so Top takes 4 and Left the remaining 1. For 12, Top leaves 8, which
    // no member covers, so the whole value reads as a number and not as a partial list.
    const struct
    {
        int32_t value;
        const char* text;
    } cases[] = {{2, "Right"}, {3, "Across"}, {5, "Left, Top"}, {7, "Across, Top"}, {0, "0"}, {8, "8"}, {12, "12"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Box(static_cast<Sides>(c.value))->ToString()->ToUTF8()) << c.value;
}

TEST_F(RecordsTest, MethodsAreFoundByNameAndParameterCount)
{
    TypeInfo* square = Square::StaticClass();
    MethodInfo* combine = oxbind_class_get_method_from_name(square, "Combine", 6);
    ASSERT_NE(nullptr, combine);
    // Name and parameter count must both match; a right name with a wrong count gives null, not
    // the nearest method.
    EXPECT_EQ(nullptr, oxbind_class_get_method_from_name(square, "Combine", 5));
    EXPECT_TRUE(oxbind_method_is_instance(combine));
    EXPECT_EQ(6, oxbind_method_get_param_count(combine));
    // The names follow the parameter order. The & marks a parameter passed by reference, so its
    // type differs from plain OxbindTests.Point.
    const char* parameterTypes[] = {"System.Int32", "System.Single", "System.Boolean", "System.String",
                                    "OxbindTests.Point&", "OxbindTests.Square"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(parameterTypes[i], TypeName(oxbind_method_get_param(combine, i)));
    EXPECT_EQ("System.Single", TypeName(oxbind_method_get_return_type(combine)));
    // Twice is static, so its record must not claim to need a receiver.
    EXPECT_FALSE(oxbind_method_is_instance(oxbind_class_get_method_from_name(square, "Twice", 1)));
    // Constructors are found like other methods, under the fixed name .ctor.
    EXPECT_STREQ(".ctor", oxbind_method_get_name(oxbind_class_get_method_from_name(square, ".ctor", 0)));

    // Declared methods only, in registration order; base classes through the parent.
    void* iterator = nullptr;
    // Each name is followed by a space, the last one too, which is why the expected text ends in
    // one.
    std::string names;
    while (MethodInfo* m = oxbind_class_get_methods(Shape::StaticClass(), &iterator))
        names += std::string(oxbind_method_get_name(m)) + " ";
    EXPECT_EQ("Area Describe Rename ", names);
    // The lookup by name goes up to Shape, although iterating over the methods of a class stays
    // within that class.
    EXPECT_NE(nullptr, oxbind_class_get_method_from_name(square, "Rename", 1)) << "found in the base class";
    EXPECT_EQ("System.Collections.IEnumerator",
              TypeName(oxbind_method_get_return_type(oxbind_class_get_method_from_name(Runner::StaticClass(), "Count", 1))));
}

TEST_F(RecordsTest, VirtualAndInterfaceLookupsFindOverrides)
{
    // Two receivers, one of the derived class and one of its base, show that the result depends on
    // the object's class and not on the class the method was looked up in.
    Ref<Square> square = New<Square>();
    Ref<BigSquare> big = New<BigSquare>();
    MethodInfo* describe = FindMethod(Shape::StaticClass(), "Describe", 0);
    MethodInfo* area = FindMethod(Shape::StaticClass(), "Area", 0);
    MethodInfo* draw = FindMethod(IDrawable::StaticClass(), "Draw", 1);
    MethodInfo* rename = FindMethod(Shape::StaticClass(), "Rename", 1);

    // BigSquare has its own Describe, which wins for big, while square gets the one of Square.
    EXPECT_EQ(FindMethod(BigSquare::StaticClass(), "Describe", 0), oxbind_object_get_virtual_method(big.GetObject(), describe));
    EXPECT_EQ(FindMethod(Square::StaticClass(), "Describe", 0), oxbind_object_get_virtual_method(square.GetObject(), describe));
    // BigSquare brings no Area of its own, so the nearest one up the chain, that of Square, is the
    // result.
    EXPECT_EQ(FindMethod(Square::StaticClass(), "Area", 0), oxbind_object_get_virtual_method(big.GetObject(), area));
    EXPECT_EQ(FindMethod(Square::StaticClass(), "Draw", 1), oxbind_object_get_virtual_method(square.GetObject(), draw));
    MethodInfo* bigDraw = oxbind_object_get_virtual_method(big.GetObject(), draw);
    EXPECT_EQ(FindMethod(BigSquare::StaticClass(), "Draw", 1), bigDraw);
    EXPECT_EQ(rename, oxbind_object_get_virtual_method(big.GetObject(), rename)) << "non-virtual methods stay";
    // Tracked does not implement IDrawable, and the lookup answers null instead of returning the
    // interface's own record.
    EXPECT_EQ(nullptr, oxbind_object_get_virtual_method(New<Tracked>().GetObject(), draw));

    // Arguments go in as an array of pointers, and for a value type the pointer leads to the value
    // itself. The result comes back boxed and has to be unboxed before it is read. BigSquare's
    // Draw adds 100 to the layer: 1 gives 101 here, and 7 gives 107 below.
    int32_t layer = 1;
    void* params[] = {&layer};
    OxbindException* exception = nullptr;
    EXPECT_EQ(101, *static_cast<int32_t*>(oxbind_object_unbox(oxbind_runtime_invoke(bigDraw, big.GetObject(), params, &exception))));
    EXPECT_EQ(101, *static_cast<int32_t*>(oxbind_object_unbox(oxbind_runtime_invoke(draw, big.GetObject(), params, &exception))))
        << "invoking the interface method dispatches on the receiver";
    // Describe takes no parameters, so null stands in for the argument array. The string result is
    // an object already and needs no unboxing.
    EXPECT_EQ("big square", Ref<String>::FromObject(oxbind_runtime_invoke(describe, big.GetObject(), nullptr, &exception))->ToUTF8());

    // The same from script code: references of interface type and casts.
    Ref<IDrawable> drawable = big;
    EXPECT_EQ(big.GetObject(), drawable.GetObject()) << "an interface reference holds the object";
    EXPECT_EQ(107, drawable->Draw(7));
    // Both references are first turned into plain object references, so the answer has to come
    // from the object's class at run time and not from the C++ type.
    EXPECT_TRUE(Is<IDrawable>(Ref<System::Object>(square)));
    EXPECT_FALSE(As<IDrawable>(Ref<System::Object>(New<Tracked>())));
    // As goes back from the interface to a class and yields the same object. Where the class does
    // not fit, As gives an empty reference but Cast throws.
    EXPECT_EQ(big, As<Square>(drawable));
    EXPECT_THROW(Cast<Tracked>(drawable), ScriptException);
}

// A virtual property's accessors take new slots a derived class can override (not final), and
// the override's accessors take them over, whichever class's records are made first.
TEST_F(RecordsTest, AnOverridingPropertyTakesTheSlotsOfTheVirtualOne)
{
    // Both records are fetched from the base class and used later on an object of the derived
    // class, which is how an engine holding only the base record would call them.
    MethodInfo* get = FindMethod(Gauge::StaticClass(), "get_level", 0);
    MethodInfo* set = FindMethod(Gauge::StaticClass(), "set_level", 1);
    ASSERT_NE(nullptr, get);
    ASSERT_NE(nullptr, set);
    constexpr uint32_t kFinal = 0x20, kVirtual = 0x40, kNewSlot = 0x100;
    // Masking with all three bits and comparing for equality also proves that kFinal is absent; a
    // test of the two expected bits alone would miss it.
    EXPECT_EQ(kVirtual | kNewSlot, oxbind_method_get_flags(get) & (kFinal | kVirtual | kNewSlot));
    EXPECT_EQ(kVirtual | kNewSlot, oxbind_method_get_flags(set) & (kFinal | kVirtual | kNewSlot));

    MethodInfo* overridingGet = FindMethod(DoubledGauge::StaticClass(), "get_level", 0);
    ASSERT_NE(nullptr, overridingGet);
    // The override is virtual but has no kNewSlot. With that flag it would open a second slot, and
    // calls through Gauge would keep reaching the base accessor.
    EXPECT_EQ(kVirtual, oxbind_method_get_flags(overridingGet) & (kFinal | kVirtual | kNewSlot));
    Ref<DoubledGauge> gauge = New<DoubledGauge>();
    EXPECT_EQ(overridingGet, oxbind_object_get_virtual_method(gauge.GetObject(), get));

    // Follows 5 through the base records: the call to set reaches DoubledGauge::set_level, which
    // stores 10, and the call to get halves that to 5. If the base setter ran, level would be 5;
    // if the base getter ran, the result would be 10.
    int32_t value = 5;
    void* params[] = {&value};
    OxbindException* exception = nullptr;
    oxbind_runtime_invoke(set, gauge.GetObject(), params, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(10, gauge->level) << "the base record's setter runs the override";
    EXPECT_EQ(5, *static_cast<int32_t*>(oxbind_object_unbox(oxbind_runtime_invoke(get, gauge.GetObject(), nullptr, &exception))));
}

TEST_F(RecordsTest, SubclassTestsCountInterfacesOnRequest)
{
    struct Case
    {
        TypeInfo* klass;
        TypeInfo* base;
        bool checkInterfaces;
        bool expected;
    };
    // A class counts as a subclass of itself. The two rows with BigSquare and IDrawable differ
    // only in the flag, which alone decides whether interfaces count. System::Object is the base
    // of interfaces, structs and enumerations even when interfaces are left out.
    const Case cases[] = {
        {BigSquare::StaticClass(), Shape::StaticClass(), false, true},
        {Square::StaticClass(), Square::StaticClass(), false, true},
        {Shape::StaticClass(), Square::StaticClass(), true, false},
        {BigSquare::StaticClass(), IDrawable::StaticClass(), true, true},
        {BigSquare::StaticClass(), IDrawable::StaticClass(), false, false},
        {Tracked::StaticClass(), IDrawable::StaticClass(), true, false},
        {IDrawable::StaticClass(), System::Object::StaticClass(), false, true},
        {Point::StaticClass(), System::Object::StaticClass(), false, true},
        {ClassOf<Layer>::Get(), System::Object::StaticClass(), false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, oxbind_class_is_subclass_of(c.klass, c.base, c.checkInterfaces))
            << oxbind_class_get_name(c.klass) << " / " << oxbind_class_get_name(c.base);
}

TEST_F(RecordsTest, TypeObjectsArrayClassesAndAttributes)
{
    // The type object is held in a reference and compared by identity below, so repeated requests
    // must keep giving the same object.
    Ref<System::Type> type = TypeOf<Square>();
    EXPECT_EQ("OxbindTests.Square", type->get_FullName()->ToUTF8());
    EXPECT_EQ(type, New<Square>()->GetType()) << "one System.Type per type";
    EXPECT_EQ(Square::StaticClass(), oxbind_class_from_system_type(type.GetObject()));
    // Null in gives null out, so a caller may pass on a missing type without checking it first.
    EXPECT_EQ(nullptr, oxbind_class_from_system_type(nullptr));
    EXPECT_EQ(TypeOf<Shape>(), type->get_BaseType());
    // The question is asked of the target type: can a reference to IDrawable hold a Square.
    EXPECT_TRUE(TypeOf<IDrawable>()->IsAssignableFrom(type));
    EXPECT_TRUE(type->IsSubclassOf(TypeOf<Shape>()));
    // A type is not its own subclass here, although oxbind_class_is_subclass_of answers true for a
    // class and itself. The two cannot replace each other.
    EXPECT_FALSE(type->IsSubclassOf(type));

    // Asking the run time for the one-dimensional array class must give the same record the C++
    // array template uses, or arrays made on either side would differ in class.
    TypeInfo* points = oxbind_array_class_get(Point::StaticClass(), 1);
    EXPECT_STREQ("Point[]", oxbind_class_get_name(points));
    EXPECT_EQ(Point::StaticClass(), oxbind_class_get_element_class(points));
    EXPECT_EQ(8, oxbind_array_element_size(points));
    EXPECT_EQ(points, Oxbind::Array<Point>::StaticClass());
    OxbindArray* array = oxbind_array_new(Point::StaticClass(), 4);
    EXPECT_EQ(4u, oxbind_array_length(array));
    // Elements follow the array header without gaps: element 3 of size 8 starts 24 bytes after the
    // first.
    EXPECT_EQ(reinterpret_cast<char*>(array) + oxbind_array_elements_offset() + 24, oxbind_array_addr_with_size(array, 8, 3));
    EXPECT_EQ(0x1d, oxbind_type_get_type(oxbind_class_get_type(points)));
    // For an array type this call gives the class of the elements, not that of the array.
    EXPECT_EQ(Point::StaticClass(), oxbind_type_get_class_or_element_class(oxbind_class_get_type(points)));

    EXPECT_TRUE(oxbind_class_has_attribute(Shape::StaticClass(), Marker::StaticClass()));
    // A search for a base class of the attribute finds it too, so asking for System::Attribute
    // matches the Marker on Shape.
    EXPECT_TRUE(oxbind_class_has_attribute(Shape::StaticClass(), System::Attribute::StaticClass()));
    // Square derives from Shape, yet the attribute on the base class does not count for it.
    EXPECT_FALSE(oxbind_class_has_attribute(Square::StaticClass(), Marker::StaticClass()));
    // The attribute objects themselves, the class's own only.
    void* iterator = nullptr;
    OxbindObject* marker = oxbind_class_get_attributes(Shape::StaticClass(), &iterator);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(oxbind_object_get_class(marker), Marker::StaticClass());
    // Shape has just one attribute, so the second call with the same iterator ends the walk.
    EXPECT_EQ(oxbind_class_get_attributes(Shape::StaticClass(), &iterator), nullptr);
    // A walk over another class needs a fresh iterator, as this one still holds the place reached
    // in Shape's list.
    iterator = nullptr;
    EXPECT_EQ(oxbind_class_get_attributes(Square::StaticClass(), &iterator), nullptr);
    // Field attributes are kept per field: sides carries the marker and name, in the same class,
    // does not.
    EXPECT_TRUE(oxbind_field_has_attribute(oxbind_class_get_field_from_name(Shape::StaticClass(), "sides"), Marker::StaticClass()));
    EXPECT_FALSE(oxbind_field_has_attribute(oxbind_class_get_field_from_name(Shape::StaticClass(), "name"), Marker::StaticClass()));
}

TEST_F(RecordsTest, GenericListRecordKeepsItsBackingArraySecond)
{
    // A closed instance keeps the name of its definition, with the number of type parameters after
    // the backtick, so the name alone does not tell List<int32_t> from List<float>.
    TypeInfo* list = List<int32_t>::StaticClass();
    EXPECT_STREQ("List`1", oxbind_class_get_name(list));
    EXPECT_STREQ("System.Collections.Generic", oxbind_class_get_namespace(list));
    EXPECT_EQ(oxbind_get_corlib(), oxbind_class_get_image(list));
    // The closed instance is inflated, while the definition found by name is the generic one.
    EXPECT_TRUE(oxbind_class_is_inflated(list));
    EXPECT_TRUE(oxbind_class_is_generic(oxbind_class_from_name(oxbind_get_corlib(), "System.Collections.Generic", "List`1")));
    EXPECT_EQ(0x15, oxbind_type_get_type(oxbind_class_get_type(list)));
    void* iterator = nullptr;
    // The result is dropped on purpose: the call only moves the iterator past the first field, so
    // that the next one returns the second. Reordering the fields of List would break this.
    oxbind_class_get_fields(list, &iterator);
    FieldInfo* items = oxbind_class_get_fields(list, &iterator);
    EXPECT_STREQ("_items", oxbind_field_get_name(items));
    EXPECT_EQ("System.Int32[]", TypeName(oxbind_field_get_type(items)));
    // Each element type has a record of its own, even though the names are equal.
    EXPECT_NE(List<int32_t>::StaticClass(), List<float>::StaticClass());
}
} // namespace OxbindTests
