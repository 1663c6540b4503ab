// Reflection: method searches with binding flags, InvokeMember with the default binder's numeric
// conversions, types by name, generic instances over a shared body, constructors, and Stack.
#include <string>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Reflection.h"
#include "Platform/Oxbind/Stack.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using System::Reflection::BindingFlags;
using ReflectionTest = OxbindTest;

// 308 is 256 + 32 + 16 + 4, in the order of the names. The static set swaps the 4 of Instance for
// the 8 of Static, which gives 312, and the last set leaves out the 256 of InvokeMethod, which
// gives 52.
constexpr BindingFlags kInvokeInstance = static_cast<BindingFlags>(308); // InvokeMethod, Public, NonPublic, Instance
constexpr BindingFlags kInvokeStatic = static_cast<BindingFlags>(312);   // InvokeMethod, Public, NonPublic, Static
constexpr BindingFlags kAnyInstance = static_cast<BindingFlags>(52);     // Public, NonPublic, Instance

// Every method returns a text of its own, so the result of a call tells which body the search
// picked. The access levels passed in Bind, not the C++ sections, are what the records report.
class Animal : public System::Object
{
    OXBIND_CLASS(Animal, System::Object)
public:
    virtual Ref<String> Speak() { return "..."_s; }
    // Accepts whatever the overloads in Dog do not. In C++ those would hide it, but reflection
    // still finds it through Dog.
    Ref<String> Feed(Ref<System::Object>) { return "object"_s; }

protected:
    Ref<String> Guarded() { return "guarded"_s; }

private:
    Ref<String> Secret() { return "secret"_s; }
    static Ref<String> BaseStatic() { return "base static"_s; }
};

// Feed has three overloads here and a fourth in the base class, which gives the binder a real
// choice. Take offers only no argument or a float, so an int has to be converted to reach it.
class Dog : public Animal
{
    OXBIND_CLASS(Dog, Animal)
public:
    Ref<String> Speak() override { return "woof"_s; }
    Ref<String> Feed(Ref<String>) { return "string"_s; }
    Ref<String> Feed(int32_t) { return "int"_s; }
    Ref<String> Feed(double) { return "double"_s; }
    // Raises the error from inside an invoked method, to show how reflection wraps it.
    Ref<String> Fail() { ThrowNew<InvalidOperationException>(String::New("no")); }

private:
    Ref<String> Take() { return "none"_s; }
    Ref<String> Take(float v) { return String::New("float " + std::to_string(v)); }
    static Ref<String> Hidden(int32_t v) { return String::New("hidden " + std::to_string(v)); }
};

// A generic class whose instances share one body: Holder<T> keeps the value it was made with.
class HolderBody : public System::Object
{
    OXBIND_SHARED_GENERIC_BODY(HolderBody, System::Object)
public:
    HolderBody() = default;
    // The body is not a template and cannot know T at compile time. It asks the class of the
    // object under construction for type argument 0 and uses that to turn the raw value into an
    // object: a string stays a reference, a float is boxed.
    explicit HolderBody(GenericValue value) : m_Value(Internal::GenericValueToObject(Internal::GenericArgumentOf(this, 0), value)) {}
    static TypeInfo* Definition();
    // Typed as a plain object because all instances share this field; readers cast or unbox it to
    // the type argument.
    Ref<System::Object> m_Value;
};

// Adds a class record for each T but no data, so an object of any instance can be read through a
// HolderBody pointer, as the tests do.
template <class T>
class Holder final : public HolderBody
{
public:
    using HolderBody::HolderBody;
    static TypeInfo* StaticClass()
    {
        // Closed once per T, on first use. CloseGeneric has to give the same record that
        // MakeGenericType finds for the same argument, which the test of the shared body checks.
        static TypeInfo* const s_Class = Internal::CloseGeneric(Definition(), {ClassOf<T>::Get()});
        return s_Class;
    }
};

// Goes from a class record through its type to the one reflection object for it, so two results
// for the same class compare equal.
Ref<System::Type> TypeOfClass(TypeInfo* klass)
{
    return Ref<System::Type>::FromObject(oxbind_type_get_object(oxbind_class_get_type(klass)));
}

// Packs the values into an object array as InvokeMember and Invoke expect them. Value types must
// be boxed by the caller; a null value stays as a null element, which is not the same as passing
// no array.
Ref<Array<System::Object>> Args(std::initializer_list<Ref<System::Object>> values)
{
    Ref<Array<System::Object>> array = Array<System::Object>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const Ref<System::Object>& v : values)
        (*array)[i++] = v;
    return array;
}

// The string a member invocation gives, or the class of what it raised.
std::string Outcome(TypeInfo* klass, Ref<System::Object> target, const char* name, BindingFlags flags,
                    Ref<Array<System::Object>> args)
{
    // Folds a result and an exception into one text, so a table row can expect either with a
    // single string.
    try
    {
        Ref<System::Object> result = TypeOfClass(klass)->InvokeMember(String::New(name), flags, nullptr, target, args);
        // A method that returns null reads as "null", which keeps the call to ToString off an
        // empty reference.
        return result == nullptr ? "null" : result->ToString()->ToUTF8();
    }
    catch (const ScriptException& e)
    {
        // Names the outermost exception only. An error raised by the invoked method shows up as
        // TargetInvocationException; its cause has to be read from the inner exception.
        return e.Object()->GetType()->get_FullName()->ToUTF8();
    }
}
} // namespace

OXBIND_DEFINE_CLASS(OxbindTests, Animal)
void Animal::Bind(ClassBuilder<Animal>& c)
{
    c.Virtual("Speak", &Animal::Speak);
    // Animal has a single Feed, so its address needs no help; Dog below must name the signature of
    // each overload.
    c.Method("Feed", &Animal::Feed);
    c.Method("Guarded", &Animal::Guarded, Access::Protected);
    c.Method("Secret", &Animal::Secret, Access::Private);
    // Private to Animal, so a search through Dog does not find it even with the Static flag.
    c.Method("BaseStatic", &Animal::BaseStatic, Access::Private);
}

OXBIND_DEFINE_CLASS(OxbindTests, Dog)
void Dog::Bind(ClassBuilder<Dog>& c)
{
    c.Override("Speak", &Dog::Speak);
    // The bare address of an overloaded method is ambiguous, so Overload picks one by its
    // signature. All three go under one name and leave the choice to the binder.
    c.Method("Feed", Overload<Ref<String>(Ref<String>)>(&Dog::Feed));
    c.Method("Feed", Overload<Ref<String>(int32_t)>(&Dog::Feed));
    c.Method("Feed", Overload<Ref<String>(double)>(&Dog::Feed));
    c.Method("Fail", &Dog::Fail);
    c.Method("Take", Overload<Ref<String>()>(&Dog::Take), Access::Private);
    c.Method("Take", Overload<Ref<String>(float)>(&Dog::Take), Access::Private);
    c.Method("Hidden", &Dog::Hidden, Access::Private);
}

void HolderBody::Bind(ClassBuilder<HolderBody>& c)
{
    c.Field("m_Value", &HolderBody::m_Value);
    // Declares a parameter whose type is the first type argument, so reflection shows a String
    // parameter for Holder<String> and a Single one for Holder<float>.
    c.Constructor<GenericArgument<0>>();
}

TypeInfo* HolderBody::Definition()
{
    // The open definition is declared once and shared by all closed instances; a second
    // declaration would give a second record, and the instances would no longer compare equal.
    static TypeInfo* const s_Class =
        Internal::DeclareSharedGeneric<HolderBody>("OxbindTests", "Holder`1", 1, System::Object::StaticClass());
    return s_Class;
}

// The rows also cover access: Secret is missing when searched through Dog but found through
// Animal, on the same dog object, while the protected Guarded is found through Dog. Hidden is
// found only when the flags ask for static methods.
TEST_F(ReflectionTest, InvokeMemberBindsByArgumentsWithNumericConversion)
{
    Ref<Dog> dog = New<Dog>();
    TypeInfo* D = Dog::StaticClass();
    TypeInfo* A = Animal::StaticClass();
    // An int16 of 3 widens to int32, so Feed(int32_t) is taken over Feed(double). A float does not
    // narrow to an int and goes to double. A Tracked fits only the Object parameter of the base
    // class. A null has no type to choose by and ends as ambiguous. An int of 2 widens for
    // Take(float), but the string "2" is not parsed.
    struct Case
    {
        TypeInfo* klass;
        const char* name;
        BindingFlags flags;
        Ref<Array<System::Object>> args;
        const char* expected;
    } cases[] = {
        {D, "Feed", kInvokeInstance, Args({Box<int32_t>(3)}), "int"},
        {D, "Feed", kInvokeInstance, Args({Box<int16_t>(3)}), "int"},
        {D, "Feed", kInvokeInstance, Args({Box<float>(3)}), "double"},
        {D, "Feed", kInvokeInstance, Args({"s"_s}), "string"},
        {D, "Feed", kInvokeInstance, Args({New<Tracked>()}), "object"},
        {D, "Feed", kInvokeInstance, Args({nullptr}), "System.Reflection.AmbiguousMatchException"},
        {D, "Take", kInvokeInstance, nullptr, "none"},
        {D, "Take", kInvokeInstance, Args({Box<int32_t>(2)}), "float 2.000000"},
        {D, "Take", kInvokeInstance, Args({"2"_s}), "System.MissingMethodException"},
        {D, "Speak", kInvokeInstance, nullptr, "woof"},
        {D, "Guarded", kInvokeInstance, nullptr, "guarded"},
        {D, "Secret", kInvokeInstance, nullptr, "System.MissingMethodException"},
        {A, "Secret", kInvokeInstance, nullptr, "secret"},
        {D, "Hidden", kInvokeStatic, Args({Box<int32_t>(7)}), "hidden 7"},
        {D, "Hidden", kInvokeInstance, Args({Box<int32_t>(7)}), "System.MissingMethodException"},
        {D, "BaseStatic", kInvokeStatic, nullptr, "System.MissingMethodException"},
        {D, "Fail", kInvokeInstance, nullptr, "System.Reflection.TargetInvocationException"},
    };
    // Static rows pass no target. All others run on the one dog, also where the search starts at
    // Animal.
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(c.klass, (c.flags == kInvokeStatic ? nullptr : Ref<System::Object>(dog)), c.name, c.flags, c.args),
                  c.expected)
            << oxbind_class_get_name(c.klass) << "." << c.name;

    try
    {
        // Without an exception the next line reports a failure; otherwise the test would pass
        // without having checked anything.
        TypeOfClass(D)->InvokeMember("Nope"_s, kInvokeInstance, nullptr, dog, nullptr);
        ADD_FAILURE();
    }
    catch (const ScriptException& e)
    {
        // Checks the whole text: the message names the class that was searched and the method that
        // was asked for.
        EXPECT_EQ(e.Describe(), "System.MissingMethodException: Method 'OxbindTests.Dog.Nope' not found.");
    }
    try
    {
        TypeOfClass(D)->InvokeMember("Fail"_s, kInvokeInstance, nullptr, dog, nullptr);
        ADD_FAILURE();
    }
    catch (const ScriptException& e)
    {
        // The wrapper says only that the target failed. The original exception sits inside it,
        // with class and message unchanged.
        Ref<Exception> inner = e.Object()->get_InnerException();
        // Ends the test here if there is no cause, since the next checks read from it.
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->GetClass(), InvalidOperationException::StaticClass());
        EXPECT_EQ(inner->get_Message()->ToUTF8(), "no");
    }
}

TEST_F(ReflectionTest, GetMethodFollowsBindingFlagsAndTheMostSpecificParameters)
{
    // Gives the signature followed by the declaring class, or "null" if nothing matches. The
    // declaring class shows whether a method of Dog or an inherited one was found.
    auto find = [](TypeInfo* klass, const char* name, BindingFlags flags, std::initializer_list<TypeInfo*> types) {
        Ref<Array<System::Type>> array = Array<System::Type>::New(static_cast<int32_t>(types.size()));
        int32_t i = 0;
        for (TypeInfo* t : types)
            (*array)[i++] = TypeOfClass(t);
        // The null binder selects the default one, which is what allows the int16 search below to
        // settle on an Int32 parameter.
        Ref<System::Reflection::MethodInfo> m = TypeOfClass(klass)->GetMethod(String::New(name), flags, nullptr, array, nullptr);
        return m == nullptr ? std::string("null") : m->ToString()->ToUTF8() + " of " + m->get_DeclaringType()->get_Name()->ToUTF8();
    };
    TypeInfo* D = Dog::StaticClass();
    TypeInfo* A = Animal::StaticClass();
    TypeInfo* i32 = ClassOf<int32_t>::Get();
    EXPECT_EQ(find(D, "Feed", kAnyInstance, {i32}), "String Feed(Int32) of Dog");
    EXPECT_EQ(find(D, "Feed", kAnyInstance, {ClassOf<int16_t>::Get()}), "String Feed(Int32) of Dog");
    // No Feed in Dog takes a Tracked, so the search goes on to the base class and finds the Object
    // parameter there.
    EXPECT_EQ(find(D, "Feed", kAnyInstance, {Tracked::StaticClass()}), "String Feed(Object) of Animal");
    EXPECT_EQ(find(D, "Speak", kAnyInstance, {}), "String Speak() of Dog");
    EXPECT_EQ(find(D, "Secret", kAnyInstance, {}), "null") << "a base class's private method is not inherited";
    EXPECT_EQ(find(A, "Secret", kAnyInstance, {}), "String Secret() of Animal");
    EXPECT_EQ(find(D, "Hidden", kAnyInstance, {i32}), "null") << "static methods need the Static flag";
    // 20 is 16 + 4, Public and Instance without NonPublic. The public Speak is still found with
    // it, but the protected Guarded no longer is.
    EXPECT_EQ(find(D, "Speak", static_cast<BindingFlags>(20), {}), "String Speak() of Dog");
    EXPECT_EQ(find(D, "Guarded", static_cast<BindingFlags>(20), {}), "null") << "Public alone skips a protected method";

    Ref<System::Reflection::MethodInfo> feed = TypeOfClass(D)->GetMethod("Feed"_s, kAnyInstance, nullptr,
                                                                         Array<System::Type>::New({TypeOfClass(i32)}), nullptr);
    // The same search has to give the same method object again, so callers may compare results
    // directly.
    EXPECT_EQ(feed, TypeOfClass(D)->GetMethod("Feed"_s, kAnyInstance, nullptr, Array<System::Type>::New({TypeOfClass(i32)}), nullptr));
    Ref<Array<System::Reflection::ParameterInfo>> parameters = feed->GetParameters();
    ASSERT_EQ(parameters->get_Length(), 1);
    EXPECT_TRUE((*parameters)[0]->get_ParameterType()->get_IsPrimitive());
    // A null array of types means a search by name alone, and Feed has several overloads. An empty
    // array would instead ask for a method without parameters, as the Speak searches do.
    EXPECT_EQ(ThrownClass([&] { TypeOfClass(D)->GetMethod("Feed"_s, kAnyInstance, nullptr, nullptr, nullptr); }),
              System::Reflection::AmbiguousMatchException::StaticClass());
}

TEST_F(ReflectionTest, TypesByNameAndPrimitiveKinds)
{
    // The part after the first comma names the assembly and limits the search to it: Shape is
    // found with its own assembly, not with mscorlib. Without an assembly both the core library
    // and the test assembly are searched. The long form with version and key is accepted as well.
    struct Case
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"System.Int32", "System.Int32"},
        {"System.Collections.Stack, mscorlib", "System.Collections.Stack"},
        {"OxbindTests.Shape, OxbindTests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", "OxbindTests.Shape"},
        {"OxbindTests.Shape", "OxbindTests.Shape"},
        {"OxbindTests.Shape, mscorlib", "null"},
        {"OxbindTests.Nope", "null"},
    };
    for (const Case& c : cases)
    {
        // With false a missing type comes back as null; the same kind of lookup with true throws
        // TypeLoadException, as checked below.
        Ref<System::Type> type = System::Type::GetType(String::New(c.name), false);
        EXPECT_EQ(type == nullptr ? std::string("null") : type->get_FullName()->ToUTF8(), c.expected) << c.name;
    }
    Ref<System::Type> shape = TypeOfClass(Shape::StaticClass());
    // The qualified name has to survive the round trip through the name parser and lead back to
    // the same type object.
    EXPECT_EQ(System::Type::GetType(shape->get_AssemblyQualifiedName(), false), shape);
    EXPECT_EQ(ThrownClass([] { System::Type::GetType("OxbindTests.Nope"_s, true); }), System::TypeLoadException::StaticClass());

    for (TypeInfo* primitive : {ClassOf<int32_t>::Get(), ClassOf<float>::Get(), ClassOf<bool>::Get(), ClassOf<char16_t>::Get()})
        EXPECT_TRUE(TypeOfClass(primitive)->get_IsPrimitive()) << oxbind_class_get_name(primitive);
    // An enumeration does not count as primitive although it is stored as an integer, and neither
    // do void, strings or plain structs.
    for (TypeInfo* other : {String::StaticClass(), Point::StaticClass(), ClassOf<Layer>::Get(), ClassOf<void>::Get()})
        EXPECT_FALSE(TypeOfClass(other)->get_IsPrimitive()) << oxbind_class_get_name(other);
}

TEST_F(ReflectionTest, MakeGenericTypeGivesOneClosedRecordOverTheSharedBody)
{
    Ref<System::Type> definition = TypeOfClass(HolderBody::Definition());
    EXPECT_TRUE(definition->get_IsGenericTypeDefinition());
    // The definition is closed twice with the same argument, and both calls must return one type
    // object. Two records for one type would make casts and comparisons between them fail.
    Ref<System::Type> ofString = definition->MakeGenericType(Array<System::Type>::New({TypeOfClass(String::StaticClass())}));
    EXPECT_EQ(ofString, definition->MakeGenericType(Array<System::Type>::New({TypeOfClass(String::StaticClass())})));
    EXPECT_EQ(ofString, TypeOfClass(Holder<String>::StaticClass())) << "the C++ instance and the reflective one are one record";
    EXPECT_TRUE(ofString->get_IsGenericType());
    EXPECT_FALSE(ofString->get_IsGenericTypeDefinition());
    EXPECT_EQ((*ofString->GetGenericArguments())[0], TypeOfClass(String::StaticClass()));

    // Constructors of a closed instance take its type argument, reference or value.
    Ref<System::Reflection::ConstructorInfo> byString =
        ofString->GetConstructor(Array<System::Type>::New({TypeOfClass(String::StaticClass())}));
    ASSERT_NE(byString, nullptr);
    // Invoke on a constructor allocates the object and returns it, so no target is passed.
    Ref<System::Object> made = byString->Invoke(Args({"x"_s}));
    EXPECT_EQ(made->GetClass(), Holder<String>::StaticClass());
    // The field belongs to the shared body, so the object is read through HolderBody, whichever
    // instance it is.
    EXPECT_EQ(Cast<String>(static_cast<HolderBody*>(made.GetObject())->m_Value)->ToUTF8(), "x");
    // The same path with a value type: the float goes in boxed, passes the constructor as a raw
    // value and is boxed again in m_Value, so 2.5 must come out unchanged.
    Ref<System::Type> ofFloat = definition->MakeGenericType(Array<System::Type>::New({TypeOfClass(ClassOf<float>::Get())}));
    Ref<System::Object> boxed =
        ofFloat->GetConstructor(Array<System::Type>::New({TypeOfClass(ClassOf<float>::Get())}))->Invoke(Args({Box(2.5f)}));
    EXPECT_EQ(Unbox<float>(static_cast<HolderBody*>(boxed.GetObject())->m_Value), 2.5f);
    // The parameter of this constructor is String in this instance, so a search with Single finds
    // nothing and gives null without throwing.
    EXPECT_EQ(ofString->GetConstructor(Array<System::Type>::New({TypeOfClass(ClassOf<float>::Get())})), nullptr);
    // An object made from C++ has the same class as the type that was built by reflection.
    EXPECT_EQ(New<Holder<float>>()->GetClass(), ofFloat->Class());

    // Only an open definition can be closed. A type that already has its arguments refuses,
    // whatever is passed.
    EXPECT_EQ(ThrownClass([&] { ofString->MakeGenericType(Array<System::Type>::New({ofString})); }),
              InvalidOperationException::StaticClass());
    // The definition has one type parameter, so an empty list is refused as a wrong argument, a
    // different error from the one above.
    EXPECT_EQ(ThrownClass([&] { definition->MakeGenericType(Array<System::Type>::New(0)); }), ArgumentException::StaticClass());
    // List<T> has no shared body: only its declared instances exist.
    Ref<System::Type> list = TypeOfClass(System::Collections::Generic::ListDefinition());
    // List<int32_t> is instantiated in C++, so its record exists and is returned. List<Dog> has no
    // instance to return, and the request throws NotSupportedException.
    EXPECT_EQ(list->MakeGenericType(Array<System::Type>::New({TypeOfClass(ClassOf<int32_t>::Get())})),
              TypeOfClass(List<int32_t>::StaticClass()));
    EXPECT_EQ(ThrownClass([&] { list->MakeGenericType(Array<System::Type>::New({TypeOfClass(Dog::StaticClass())})); }),
              NotSupportedException::StaticClass());
}

TEST_F(ReflectionTest, StackPushesAndPopsInReverseOrder)
{
    Ref<System::Collections::Stack> stack = New<System::Collections::Stack>();
    // Pushes 0 to 24, so the top of the stack is 24 and the count is 25.
    for (int32_t i = 0; i < 25; ++i)
        stack->Push(Box(i));
    EXPECT_EQ(stack->get_Count(), 25);
    EXPECT_EQ(Unbox<int32_t>(stack->Peek()), 24);
    // Starting again at 24 also shows that Peek left the element in place. The loop ends with 0
    // and an empty stack, which the next check relies on.
    for (int32_t i = 24; i >= 0; --i)
        EXPECT_EQ(Unbox<int32_t>(stack->Pop()), i);
    EXPECT_EQ(ThrownClass([&] { stack->Pop(); }), InvalidOperationException::StaticClass());
    // Null is a valid element, so the stack is not empty before Clear. If Clear did nothing, Peek
    // would return that null instead of throwing.
    stack->Push(nullptr);
    stack->Clear();
    EXPECT_EQ(ThrownClass([&] { stack->Peek(); }), InvalidOperationException::StaticClass());
}
} // namespace OxbindTests
