// Script classes the run-time tests use: a small assembly "OxbindTests.dll".
#pragma once

#include <atomic>
#include <thread>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/Exception.h"

namespace Oxbind
{
// Declared only, because BindAssembly takes it by reference and needs no definition here.
class AssemblyBuilder;
}

namespace OxbindTests
{
using namespace Oxbind;

struct Point
{
    float x = 0;
    float y = 0;
    float Sum() const { return x + y; }
    // Changes the point in place, so it shows whether a call worked on the original or on a copy.
    void Scale(float factor)
    {
        x *= factor;
        y *= factor;
    }
    OXBIND_STRUCT(Point)
};

enum class Layer : int32_t
{
    Back = 0,
    // The gap after 0 keeps the value apart from the member's position in the list, which would be
    // 1.
    Front = 7,
};

// [Flags], without a member for 0.
enum class Sides : int32_t
{
    Left = 1,
    Right = 2,
    Top = 4,
    // Equals Left | Right, so a combination has a name of its own, while Left | Top (5) has none.
    Across = 3,
};

// Counts its finalisations and remembers the thread they ran on.
class Tracked : public System::Object
{
    OXBIND_CLASS(Tracked, System::Object)
public:
    Tracked() = default;
    explicit Tracked(int32_t v) : value(v) {}

    int32_t value = 0;
    // Links objects into chains, where each one is held only by the one before it.
    Ref<Tracked> next;

    // Atomic because finalisers may run on one thread while a test reads on another.
    static std::atomic<int> s_Finalized;
    static std::atomic<bool> s_FinalizedOffMainThread;

protected:
    void Finalize() override;
};

class Marker : public System::Attribute
{
    OXBIND_CLASS(Marker, System::Attribute)
};

class IDrawable : public Interface
{
    OXBIND_INTERFACE(IDrawable)
public:
    virtual int32_t Draw(int32_t layer) = 0;
};

class Shape : public System::Object
{
    OXBIND_CLASS(Shape, System::Object)
public:
    Ref<String> name;
    int32_t sides = 0;

    virtual float Area() = 0;
    virtual Ref<String> Describe();
    // Accepts null as well, which clears the name.
    void Rename(Ref<String> newName) { name = newName; }
};

// The macro below names only the base class; the interface is added to the script class in Bind.
class Square : public Shape, public IDrawable
{
    OXBIND_CLASS(Square, Shape)
public:
    float size = 1.0f;
    Point origin;
    bool visible = true;
    // The defaults of size, visible and layer are not zero, so a square whose constructor was
    // skipped can be told from a real one.
    Layer layer = Layer::Front;
    Ref<Oxbind::Array<Square>> children;
    static Ref<Square> s_Last;

    float Area() override { return size * size; }
    Ref<String> Describe() override;
    // Adds 1 where BigSquare adds 100, so the result tells which override ran: Draw(5) gives 6 or
    // 105.
    int32_t Draw(int32_t layerIndex) override { return layerIndex + 1; }
    // Arguments of every kind an invocation passes.
    float Combine(int32_t a, float b, bool negate, Ref<String> label, Point& moved, Ref<Square> other);
    static int32_t Twice(int32_t value) { return value * 2; }
    // Returns a copy; changing it leaves origin as it was.
    Point Where() { return origin; }
};

class BigSquare final : public Square
{
    OXBIND_CLASS(BigSquare, Square)
public:
    Ref<String> Describe() override;
    int32_t Draw(int32_t layerIndex) override { return layerIndex + 100; }
};

// Calls an internal call that raises an exception for negative values.
class Checker : public System::Object
{
    OXBIND_CLASS(Checker, System::Object)
public:
    static int32_t Check(int32_t value);
};

// Iterator coroutines.
class Runner : public System::Object
{
    OXBIND_CLASS(Runner, System::Object)
public:
    // Kept on the object rather than in the coroutine, so progress can be read from outside.
    int32_t steps = 0;
    Ref<IEnumerator> Count(int32_t limit);
    Ref<IEnumerator> HoldLocal(int32_t value);
    Ref<IEnumerator> Fail(int32_t stepsBefore);
};

void BindAssembly(AssemblyBuilder& assembly);
// Has to hold the main thread's id before objects are finalised, since Tracked compares against
// it.
extern std::thread::id g_MainThread;
} // namespace OxbindTests

// Placed at global scope, so the enum names carry their namespace.
OXBIND_ENUM(OxbindTests::Layer)
OXBIND_ENUM(OxbindTests::Sides)
