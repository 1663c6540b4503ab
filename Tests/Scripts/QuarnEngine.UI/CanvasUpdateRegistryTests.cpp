// The canvas update registry's pass, raised as the engine raises it (Canvas.SendWillRenderCanvases),
// over elements that note each rebuild.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"

namespace UIScriptTests
{
using Oxbind::Ref;
using QuarnEngine::UI::CanvasUpdate;
using QuarnEngine::UI::CanvasUpdateRegistry;
using QuarnEngine::UI::ICanvasElement;

// An element that notes "<name><stage>" for each rebuild and runs a test's hook first.
class NotingElement final : public System::Object, public ICanvasElement
{
    OXBIND_CLASS(NotingElement, System::Object)
public:
    NotingElement() = default;
    static std::vector<std::string>& Notes()
    {
        // One list shared by all elements, so the notes show the order of rebuilds across elements
        // and not just within one.
        static std::vector<std::string> s_Notes;
        return s_Notes;
    }
    // Hooks live outside the collected object (a script object holds nothing with a destructor);
    // the tests' locals keep the objects they capture alive.
    static std::map<const NotingElement*, std::function<void(CanvasUpdate)>>& Hooks()
    {
        // Keyed by address. An entry does not keep its element alive and stays until the map is
        // cleared.
        static std::map<const NotingElement*, std::function<void(CanvasUpdate)>> s_Hooks;
        return s_Hooks;
    }
    void Rebuild(CanvasUpdate executing) override
    {
        // The stage is written as its number: element "a" rebuilt at Layout notes "a1". The note
        // is made before the hook runs, so an element whose hook throws still leaves its note.
        Notes().push_back(std::string(name) + std::to_string(static_cast<int>(executing)));
        // Uses find, because operator[] would insert an empty function for an element without a
        // hook, and calling that throws.
        auto hook = Hooks().find(this);
        if (hook != Hooks().end())
            hook->second(executing);
    }
    Ref<QuarnEngine::Transform> get_transform() override { return nullptr; }
    bool IsDestroyed() override { return destroyed; }
    // The registry's refusal messages contain this text, which lets a test tell which element was
    // refused.
    Ref<System::String> ToString() override { return System::String::New(name); }

    // Only the pointer is kept, so the text must outlive the element; the tests pass string
    // literals. A std::string would bring a destructor, which script objects may not have.
    const char* name = "";
    bool destroyed = false;
};

OXBIND_DEFINE_CLASS(UIScriptTests, NotingElement)

void NotingElement::Bind(Oxbind::ClassBuilder<NotingElement>& c)
{
    c.Implements<ICanvasElement>();
    c.Method("Rebuild", &NotingElement::Rebuild);
    c.Property("transform", &NotingElement::get_transform);
    c.Method("IsDestroyed", &NotingElement::IsDestroyed);
    c.Override("ToString", &NotingElement::ToString);
}

namespace
{
// Makes NotingElement known to the runtime, clears the shared notes and hooks around each test,
// and offers helpers to raise a pass and read its notes.
class CanvasUpdateRegistryTest : public UIScriptTest
{
protected:
    void SetUp() override
    {
        UIScriptTest::SetUp();
        oxbind_register_assembly("QuarnEngine.UI.Tests.dll", [](Oxbind::AssemblyBuilder& a) { a.Class<NotingElement>(); });
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its element class.
        ASSERT_NE(nullptr, oxbind_domain_assembly_open(oxbind_domain_get(), "QuarnEngine.UI.Tests.dll"));
        // Both stores are static and outlive a test, so what an earlier one left would otherwise
        // show up in this one.
        NotingElement::Notes().clear();
        NotingElement::Hooks().clear();
    }

    void TearDown() override
    {
        // Hooks capture the test's locals by reference, and those are gone once the body returns,
        // so the hooks go before the rest is torn down.
        NotingElement::Hooks().clear();
        UIScriptTest::TearDown();
    }

    static Ref<NotingElement> Element(const char* name)
    {
        Ref<NotingElement> element = Oxbind::New<NotingElement>();
        element->name = name;
        return element;
    }

    static Ref<ICanvasElement> AsElement(Ref<NotingElement> element) { return Ref<ICanvasElement>(element.Get()); }

    // One pass, as the canvas manager raises it before canvases render.
    static void RenderCanvases()
    {
        // Found by name and parameter count. It is static, so the invoke below passes neither an
        // object nor arguments.
        MethodInfo* send = oxbind_class_get_method_from_name(QuarnEngine::Canvas::StaticClass(), "SendWillRenderCanvases", 0);
        ASSERT_NE(nullptr, send);
        // A script exception that leaves the call is handed back here; the check below demands
        // that the pass lets none out.
        OxbindException* exception = nullptr;
        oxbind_runtime_invoke(send, nullptr, nullptr, &exception);
        ASSERT_EQ(nullptr, exception);
    }

    // Returns the notes and empties the list, so each call covers only what happened since the
    // last one. Every note is followed by a space, which is why the expected texts end in one.
    static std::string Notes()
    {
        std::string text;
        for (const std::string& note : NotingElement::Notes())
            text += note + " ";
        NotingElement::Notes().clear();
        return text;
    }
};

// The graphic is registered first yet runs last, because the layout stages 0 to 2 come before the
// render stages 3 and 4. Registering a twice still gives one rebuild per stage.
TEST_F(CanvasUpdateRegistryTest, RunsLayoutStagesThenRenderStagesOncePerElement)
{
    Ref<NotingElement> a = Element("a");
    Ref<NotingElement> g = Element("g");
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(g));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsElement(a));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsElement(a));
    RenderCanvases();
    EXPECT_EQ("a0 a1 a2 g3 g4 ", Notes());
    // Both queues are empty after a pass.
    RenderCanvases();
    EXPECT_EQ("", Notes());
    EXPECT_TRUE(Logged().empty());
}

// Queued during the layout stages: a layout element from the running stage on, a graphic in the
// render stages of the same pass; a graphic queued during the render stages is refused.
TEST_F(CanvasUpdateRegistryTest, ElementsQueuedDuringThePass)
{
    Ref<NotingElement> a = Element("a");
    Ref<NotingElement> late = Element("l");
    Ref<NotingElement> g = Element("g");
    Ref<NotingElement> refused = Element("r");
    NotingElement::Hooks()[a.Get()] = [&](CanvasUpdate stage) {
        EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingLayout());
        EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
        // The hook runs at every layout stage; the condition limits the registrations to one of
        // them.
        if (stage == CanvasUpdate::Layout)
        {
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsElement(late));
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(g));
        }
    };
    NotingElement::Hooks()[g.Get()] = [&](CanvasUpdate stage) {
        EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
        EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingGraphics());
        if (stage == CanvasUpdate::PreRender)
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(refused));
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsElement(a));
    RenderCanvases();

    // l is queued while stage 1 runs, so it has no l0 but is still reached in that stage, after a.
    // g waits for stage 3, and r never appears.
    EXPECT_EQ("a0 a1 l1 a2 l2 g3 g4 ", Notes());
    ASSERT_EQ(1u, Logged().size());
    EXPECT_EQ(2, Logged()[0].level);
    EXPECT_EQ("Trying to add r for graphic rebuild while we are already inside a graphic rebuild loop. This is not supported.", Logged()[0].text);
    // A second pass without notes shows that the refused r was not kept for later.
    RenderCanvases();
    EXPECT_EQ("", Notes());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
}

// A removal request covers both queues, but the one being walked refuses it. The hook asks at the
// first stage, while the layout queue is running, so b is rebuilt through all three layout stages
// and has no b3 or b4.
TEST_F(CanvasUpdateRegistryTest, RemovalInsideTheRunningLoopIsRefused)
{
    Ref<NotingElement> a = Element("a");
    Ref<NotingElement> b = Element("b");
    NotingElement::Hooks()[a.Get()] = [&](CanvasUpdate stage) {
        if (stage == CanvasUpdate::Prelayout)
            CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement(b));
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsElement(a));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsElement(b));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(b));
    RenderCanvases();
    // The layout queue kept b; the graphic queue, not running then, let it go.
    EXPECT_EQ("a0 b0 a1 b1 a2 b2 ", Notes());
    // One line only: the layout queue's refusal is logged, while the removal from the graphic
    // queue is silent.
    ASSERT_EQ(1u, Logged().size());
    EXPECT_EQ("Trying to remove b from rebuild list while we are already inside a rebuild loop. This is not supported.", Logged()[0].text);

    // Outside a pass removal works.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(b));
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement(b));
    RenderCanvases();
    EXPECT_EQ("", Notes());
}

// Three graphics are queued in the order x, t, b: one already destroyed, one that throws at each
// rebuild and one ordinary.
TEST_F(CanvasUpdateRegistryTest, DestroyedAndThrowingElementsDoNotStopThePass)
{
    Ref<NotingElement> gone = Element("x");
    Ref<NotingElement> thrower = Element("t");
    Ref<NotingElement> b = Element("b");
    gone->destroyed = true;
    NotingElement::Hooks()[thrower.Get()] = [](CanvasUpdate) { Oxbind::ThrowNew<System::InvalidOperationException>(); };
    for (Ref<NotingElement> element : {gone, thrower, b})
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(element));
    RenderCanvases();
    // Dropping x moved the last element, b, into its slot.
    EXPECT_EQ("b3 t3 b4 t4 ", Notes());
    // Both lines come from t, which throws at stage 3 and, still queued, again at stage 4.
    // Dropping the destroyed x logs nothing.
    ASSERT_EQ(2u, Logged().size());
    for (const LoggedLine& line : Logged())
        EXPECT_EQ(kLoggedException, line.level);
}
} // namespace
} // namespace UIScriptTests
