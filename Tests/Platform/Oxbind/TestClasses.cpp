/*
 * Describes a small set of script types to the run time and gives them bodies whose results tests
 * can predict. Each Bind function passes member pointers and script names to a builder, and
 * BindAssembly lists the types that make up the assembly. Finalisation of Tracked objects reports
 * through shared atomics and compares its thread with g_MainThread, which therefore has to be set
 * before the first finaliser runs. The iterator methods are coroutines, so their locals live on
 * between steps.
 */
#include "Tests/Platform/Oxbind/TestClasses.h"

#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"

namespace OxbindTests
{
// Until it is assigned this id stands for no thread, and each finalisation would count as off the
// main thread.
std::thread::id g_MainThread;
std::atomic<int> Tracked::s_Finalized{0};
std::atomic<bool> Tracked::s_FinalizedOffMainThread{false};
Ref<Square> Square::s_Last;

OXBIND_DEFINE_STRUCT(OxbindTests, Point)

void Point::Bind(ClassBuilder<Point>& c)
{
    c.Field("x", &Point::x);
    c.Field("y", &Point::y);
    c.Method("Sum", &Point::Sum);
    c.Method("Scale", &Point::Scale);
}

OXBIND_DEFINE_CLASS(OxbindTests, Tracked)

void Tracked::Bind(ClassBuilder<Tracked>& c)
{
    c.Field("value", &Tracked::value);
    c.Field("next", &Tracked::next);
}

void Tracked::Finalize()
{
    // Written before the counter goes up, so whoever sees the new count through s_Finalized also
    // finds the object marked.
    value = -999; // dead: a test that still reads the object sees it
    ++s_Finalized;
    // Raised when the thread is not attached or is not the main one. Nothing here lowers it again,
    // so one wrong finalisation stays visible.
    if (oxbind_thread_current() == nullptr || std::this_thread::get_id() != g_MainThread)
        s_FinalizedOffMainThread = true;
}

OXBIND_DEFINE_CLASS(OxbindTests, Marker)

void Marker::Bind(ClassBuilder<Marker>&)
{
}

OXBIND_DEFINE_INTERFACE(OxbindTests, IDrawable)

void IDrawable::Bind(ClassBuilder<IDrawable>& c)
{
    // The pointer names a pure virtual function, so a call through it reaches the override of the
    // object's own class.
    c.Method("Draw", &IDrawable::Draw);
}

OXBIND_DEFINE_CLASS(OxbindTests, Shape)

void Shape::Bind(ClassBuilder<Shape>& c)
{
    c.Attribute<Marker>();
    c.Field("name", &Shape::name);
    // Scripts see this field as protected although the C++ member is public; the marker goes on
    // the field, not on the class.
    c.Field("sides", &Shape::sides, Access::Protected).Attribute<Marker>();
    c.Abstract("Area", &Shape::Area);
    c.Virtual("Describe", &Shape::Describe);
    c.Method("Rename", &Shape::Rename);
}

Ref<String> Shape::Describe()
{
    return "shape"_s;
}

OXBIND_DEFINE_CLASS(OxbindTests, Square)

void Square::Bind(ClassBuilder<Square>& c)
{
    c.Implements<IDrawable>();
    c.Field("size", &Square::size);
    c.Field("origin", &Square::origin);
    c.Field("visible", &Square::visible);
    c.Field("layer", &Square::layer);
    c.Field("children", &Square::children);
    // Bound by the address of the variable itself, since a static has no object to be read from.
    c.StaticField("s_Last", &Square::s_Last);
    c.Override("Area", &Square::Area);
    c.Override("Describe", &Square::Describe);
    c.Method("Draw", &Square::Draw);
    c.Method("Combine", &Square::Combine);
    // Twice is static in C++, yet is bound through the same Method call as the instance methods.
    c.Method("Twice", &Square::Twice);
    c.Method("Where", &Square::Where);
}

Ref<String> Square::Describe()
{
    return "square"_s;
}

float Square::Combine(int32_t a, float b, bool negate, Ref<String> label, Point& moved, Ref<Square> other)
{
    // moved is a reference, so the caller's own point must show the change.
    moved.x += 1.0f;
    float result = static_cast<float>(a) + b + static_cast<float>(label ? label->get_Length() : 0) + (other ? other->size : 0.0f);
    return negate ? -result : result;
}

OXBIND_DEFINE_CLASS(OxbindTests, BigSquare)

void BigSquare::Bind(ClassBuilder<BigSquare>& c)
{
    c.Override("Describe", &BigSquare::Describe);
    c.Override("Draw", &BigSquare::Draw);
}

Ref<String> BigSquare::Describe()
{
    return "big square"_s;
}

OXBIND_DEFINE_CLASS(OxbindTests, Checker)

void Checker::Bind(ClassBuilder<Checker>& c)
{
    c.Method("Check", &Checker::Check);
}

int32_t Checker::Check(int32_t value)
{
    // Static, so the call object is built on the first use and kept; the name spells out the
    // parameter types as well.
    static ICall<int32_t(int32_t)> s_CheckInternal("OxbindTests.Checker::CheckInternal(System.Int32)");
    // The added 1 shows that the result came back through this method; an exception from the
    // internal call skips it.
    return s_CheckInternal(value) + 1;
}

OXBIND_DEFINE_CLASS(OxbindTests, Runner)

void Runner::Bind(ClassBuilder<Runner>& c)
{
    c.Field("steps", &Runner::steps);
    c.Method("Count", &Runner::Count);
    c.Method("HoldLocal", &Runner::HoldLocal);
    c.Method("Fail", &Runner::Fail);
}

Ref<IEnumerator> Runner::Count(int32_t limit)
{
    for (int32_t i = 0; i < limit; ++i)
    {
        // Raised before the yield: when value i comes out, steps has grown by i + 1. A limit of 0
        // or less yields nothing.
        ++steps;
        co_yield i;
    }
}

Ref<IEnumerator> Runner::HoldLocal(int32_t value)
{
    // Lives only in the coroutine's frame while the first yield is suspended; the second yield
    // hands it out, so it must have survived until then.
    Ref<Tracked> local = New<Tracked>(value);
    co_yield nullptr;
    co_yield local;
}

Ref<IEnumerator> Runner::Fail(int32_t stepsBefore)
{
    for (int32_t i = 0; i < stepsBefore; ++i)
        co_yield nullptr;
    // Reached after stepsBefore yields; with 0 the first step throws at once.
    ThrowNew<InvalidOperationException>("stopped");
}

void BindAssembly(AssemblyBuilder& assembly)
{
    // A new type needs an entry here as well as its define macro.
    assembly.Class<Point>()
        .Class<Layer>()
        .Class<Sides>()
        .Class<Tracked>()
        .Class<Marker>()
        .Class<IDrawable>()
        .Class<Shape>()
        .Class<Square>()
        .Class<BigSquare>()
        .Class<Checker>()
        .Class<Runner>();
}
} // namespace OxbindTests

OXBIND_DEFINE_ENUM(OxbindTests, Layer)
{
    c.Value("Back", OxbindTests::Layer::Back);
    c.Value("Front", OxbindTests::Layer::Front);
}

OXBIND_DEFINE_ENUM(OxbindTests, Sides)
{
    c.Attribute<System::FlagsAttribute>();
    c.Value("Left", OxbindTests::Sides::Left);
    c.Value("Right", OxbindTests::Sides::Right);
    c.Value("Top", OxbindTests::Sides::Top);
    // Across is 3, the same bits as Left and Right together.
    c.Value("Across", OxbindTests::Sides::Across);
}
