/*
 * Supplies the script classes that the Mono tests bind to components, and the fixture that runs
 * them. Script methods report to Called, which appends "object.method" to one shared list and then
 * runs an optional hook, so a test can check the order of calls or act in the middle of one. Each
 * class describes its methods in Bind, and one function gathers the classes into the test
 * assembly, registered once per process. MonoTest sets up fresh managers and an empty list for
 * each test, and RunFrame then drives the managers through one simulated frame at a time.
 */
#include "Tests/Runtime/Mono/MonoTestSupport.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/TestScripting.h"

using namespace MonoTests;
using Oxbind::Access;
using Oxbind::ClassBuilder;

// Empty unless a test sets it. The fixture clears it before and after each test, because such a
// function often captures locals of the test body.
std::function<void(MonoBehaviour&, const std::string&)> MonoTests::g_During;

// A function-local static, built on first use, so no script can record into it before it exists.
// Callers get the list itself and may clear it.
std::vector<std::string>& MonoTests::Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Turns the managed object into its native component to find the name, giving entries such as
// "V.OnJointBreak(2.5)". The cast is unchecked, so the caller must be a script whose native side
// is a MonoBehaviour. A script without a native side is recorded under "?".
void MonoTests::Called(QuarnEngine::Object* self, const char* message)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(self->GetCachedPtr());
    Calls().push_back(std::string(behaviour != nullptr ? behaviour->GetName() : "?") + "." + message);
    // Runs after the entry is stored, so whatever the hook sets off is listed behind the call that
    // caused it. It needs a component to pass on and is skipped for "?". Nothing below uses the
    // component again, so the hook may destroy it.
    if (g_During && behaviour != nullptr)
        g_During(*behaviour, message);
}

// Records before it throws; the other way round a test could not tell a throwing Awake from one
// that was never called.
void ThrowingAwake::Awake()
{
    Called(this, "Awake");
    Oxbind::ThrowNew<System::InvalidOperationException>(System::String::New("no"));
}

// The co_yield is what makes this body a C++ coroutine that returns an enumerator. LateUpdate may
// not be one, so the cache reports it and leaves it out.
Ref<System::Collections::IEnumerator> Signatures::LateUpdate()
{
    co_yield nullptr;
}

// The same shape as LateUpdate above, but for Start it is allowed, and the method goes to the
// coroutine slot.
Ref<System::Collections::IEnumerator> Signatures::Start()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> Accepted::Main()
{
    co_yield nullptr;
}

// Null is recorded under its own text, so a test can tell whether the object argument arrived.
void Messenger::OnParticleCollision(Ref<QuarnEngine::GameObject> other)
{
    Called(this, other != nullptr ? "OnParticleCollision(object)" : "OnParticleCollision(null)");
}

// The formatted text is a temporary that lives until the end of the statement. That is long
// enough, since Called copies it into the list before returning.
void Messenger::TakeInt(int32_t value)
{
    Called(this, Format("TakeInt(%d)", value).c_str());
}

// %g drops trailing zeros and keeps six significant digits: 3.0 is recorded as "TakeDouble(3)" and
// 0.25 as "TakeDouble(0.25)".
void Messenger::TakeDouble(double value)
{
    Called(this, Format("TakeDouble(%g)", value).c_str());
}

// The parameter is unnamed and its text is not recorded, so the entry proves the call but not the
// value.
void Messenger::TakeString(Ref<System::String>)
{
    Called(this, "TakeString");
}

// Like ThrowingAwake, it leaves its entry first, so the list shows that the call got as far as the
// throw.
void Messenger::Boom()
{
    Called(this, "Boom");
    Oxbind::ThrowNew<System::InvalidOperationException>(System::String::New("boom"));
}

OXBIND_DEFINE_CLASS(MonoTests, Life)
void Life::Bind(ClassBuilder<Life>& c)
{
    c.Method("Awake", &Life::Awake, Access::Private);
    c.Method("OnEnable", &Life::OnEnable, Access::Private);
    c.Method("Start", &Life::Start, Access::Private);
    c.Method("Update", &Life::Update, Access::Private);
    c.Method("OnDisable", &Life::OnDisable, Access::Private);
    c.Method("OnDestroy", &Life::OnDestroy, Access::Private);
}

OXBIND_DEFINE_CLASS(MonoTests, StartOnly)
void StartOnly::Bind(ClassBuilder<StartOnly>& c)
{
    c.Method("Start", &StartOnly::Start, Access::Private);
}

OXBIND_DEFINE_CLASS(MonoTests, ThrowingAwake)
void ThrowingAwake::Bind(ClassBuilder<ThrowingAwake>& c)
{
    c.Method("Awake", &ThrowingAwake::Awake, Access::Private);
    c.Method("OnEnable", &ThrowingAwake::OnEnable, Access::Private);
}

// Eleven methods, of which the cache reports seven and files four: Start, OnTriggerExit,
// OnApplicationFocus and OnPlayerConnected. The reports do not follow the order of these lines:
// OnTriggerEnter is bound before OnApplicationPause and reported after it.
OXBIND_DEFINE_CLASS(MonoTests, Signatures)
void Signatures::Bind(ClassBuilder<Signatures>& c)
{
    c.Method("Update", &Signatures::Update, Access::Private);
    c.Method("LateUpdate", &Signatures::LateUpdate, Access::Private);
    c.Method("Start", &Signatures::Start, Access::Private);
    c.Method("OnTriggerEnter", &Signatures::OnTriggerEnter, Access::Private);
    c.Method("OnTriggerExit", &Signatures::OnTriggerExit, Access::Private);
    c.Method("OnApplicationPause", &Signatures::OnApplicationPause, Access::Private);
    c.Method("OnApplicationFocus", &Signatures::OnApplicationFocus, Access::Private);
    c.Method("OnBecameVisible", &Signatures::OnBecameVisible, Access::Private);
    c.Method("OnPlayerConnected", &Signatures::OnPlayerConnected, Access::Private);
    c.Method("OnCollisionEnter", &Signatures::OnCollisionEnter, Access::Private);
    c.Method("OnRenderImage", &Signatures::OnRenderImage, Access::Private);
}

OXBIND_DEFINE_CLASS(MonoTests, Accepted)
void Accepted::Bind(ClassBuilder<Accepted>& c)
{
    c.Method("Main", &Accepted::Main, Access::Private);
    c.Method("OnRenderImage", &Accepted::OnRenderImage, Access::Private);
    c.Method("OnTriggerStay", &Accepted::OnTriggerStay, Access::Private);
}

OXBIND_DEFINE_CLASS(MonoTests, Steps)
void Steps::Bind(ClassBuilder<Steps>& c)
{
    c.Method("FixedUpdate", &Steps::FixedUpdate, Access::Private);
    c.Method("Update", &Steps::Update, Access::Private);
    c.Method("LateUpdate", &Steps::LateUpdate, Access::Private);
}

OXBIND_DEFINE_CLASS(MonoTests, Base)
void Base::Bind(ClassBuilder<Base>& c)
{
    c.Method("Update", &Base::Update, Access::Private);
    c.Method("FixedUpdate", &Base::FixedUpdate, Access::Private);
}

OXBIND_DEFINE_CLASS(MonoTests, Derived)
void Derived::Bind(ClassBuilder<Derived>& c)
{
    c.Method("Update", &Derived::Update, Access::Private);
}

// The Abstract call is what marks the class for the script type check. Update is bound all the
// same, yet the method table of its cache stays empty.
OXBIND_DEFINE_CLASS(MonoTests, Abstract)
void Abstract::Bind(ClassBuilder<Abstract>& c)
{
    c.Abstract();
    c.Method("Update", &Abstract::Update, Access::Private);
}

// Binds nothing but is still defined and registered, so that it has a class to look up and an
// identity of its own, unlike a class that is not found.
OXBIND_DEFINE_CLASS(MonoTests, NotAScript)
void NotAScript::Bind(ClassBuilder<NotAScript>&) {}

// The first four names are engine messages and get slots in the cache. The cache test lists
// exactly these four, so the two must change together. The rest are reached by name only.
OXBIND_DEFINE_CLASS(MonoTests, Messenger)
void Messenger::Bind(ClassBuilder<Messenger>& c)
{
    c.Method("OnWillRenderObject", &Messenger::OnWillRenderObject, Access::Private);
    c.Method("OnCollisionEnter", &Messenger::OnCollisionEnter, Access::Private);
    c.Method("OnApplicationPause", &Messenger::OnApplicationPause, Access::Private);
    c.Method("OnParticleCollision", &Messenger::OnParticleCollision, Access::Private);
    c.Method("TakeInt", &Messenger::TakeInt);
    c.Method("TakeDouble", &Messenger::TakeDouble);
    c.Method("TakeString", &Messenger::TakeString);
    c.Method("TakeTwo", &Messenger::TakeTwo);
    c.Method("Boom", &Messenger::Boom);
}

// Every method of this class has the same body, a single yield. What counts is the return type,
// which makes each of them a coroutine to the cache.
Ref<System::Collections::IEnumerator> AllCoroutines::Update()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::LateUpdate()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::FixedUpdate()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::Awake()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::Start()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::Main()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::OnRenderObject()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::OnEnable()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::OnDisable()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::OnDisableINTERNAL()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::OnDrawGizmos()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::OnGUI()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::OnValidate()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::OnDestroy()
{
    co_yield nullptr;
}

Ref<System::Collections::IEnumerator> AllCoroutines::OnDidApplyAnimationProperties()
{
    co_yield nullptr;
}

// Fifteen methods: Start and Main are filed in their coroutine slots and the other 13 are refused
// with a report each. A method added here needs its name in the expected list of the cache test,
// at its place in slot order.
OXBIND_DEFINE_CLASS(MonoTests, AllCoroutines)
void AllCoroutines::Bind(ClassBuilder<AllCoroutines>& c)
{
    c.Method("Update", &AllCoroutines::Update, Access::Private);
    c.Method("LateUpdate", &AllCoroutines::LateUpdate, Access::Private);
    c.Method("FixedUpdate", &AllCoroutines::FixedUpdate, Access::Private);
    c.Method("Awake", &AllCoroutines::Awake, Access::Private);
    c.Method("Start", &AllCoroutines::Start, Access::Private);
    c.Method("Main", &AllCoroutines::Main, Access::Private);
    c.Method("OnRenderObject", &AllCoroutines::OnRenderObject, Access::Private);
    c.Method("OnEnable", &AllCoroutines::OnEnable, Access::Private);
    c.Method("OnDisable", &AllCoroutines::OnDisable, Access::Private);
    c.Method("OnDisableINTERNAL", &AllCoroutines::OnDisableINTERNAL, Access::Private);
    c.Method("OnDrawGizmos", &AllCoroutines::OnDrawGizmos, Access::Private);
    c.Method("OnGUI", &AllCoroutines::OnGUI, Access::Private);
    c.Method("OnValidate", &AllCoroutines::OnValidate, Access::Private);
    c.Method("OnDestroy", &AllCoroutines::OnDestroy, Access::Private);
    c.Method("OnDidApplyAnimationProperties", &AllCoroutines::OnDidApplyAnimationProperties, Access::Private);
}

// The three methods of this class write the received value into the entry, so a test sees that the
// value came through as well as that the right method ran.
void ValueMessages::OnLevelWasLoaded(int32_t level)
{
    Called(this, Format("OnLevelWasLoaded(%d)", level).c_str());
}

void ValueMessages::OnApplicationFocus(bool focused)
{
    Called(this, focused ? "OnApplicationFocus(true)" : "OnApplicationFocus(false)");
}

// The float is widened to double for the variable argument list, as %g expects; 2.5f is recorded
// as "OnJointBreak(2.5)".
void ValueMessages::OnJointBreak(float force)
{
    Called(this, Format("OnJointBreak(%g)", force).c_str());
}

OXBIND_DEFINE_CLASS(MonoTests, ValueMessages)
void ValueMessages::Bind(ClassBuilder<ValueMessages>& c)
{
    c.Method("OnLevelWasLoaded", &ValueMessages::OnLevelWasLoaded, Access::Private);
    c.Method("OnApplicationFocus", &ValueMessages::OnApplicationFocus, Access::Private);
    c.Method("OnJointBreak", &ValueMessages::OnJointBreak, Access::Private);
}

// Binds the same three names as ValueMessages but with parameter types that the messages do not
// accept, so all three are reported and none is filed.
OXBIND_DEFINE_CLASS(MonoTests, CrossedValueMessages)
void CrossedValueMessages::Bind(ClassBuilder<CrossedValueMessages>& c)
{
    c.Method("OnLevelWasLoaded", &CrossedValueMessages::OnLevelWasLoaded, Access::Private);
    c.Method("OnApplicationFocus", &CrossedValueMessages::OnApplicationFocus, Access::Private);
    c.Method("OnJointBreak", &CrossedValueMessages::OnJointBreak, Access::Private);
}

OXBIND_DEFINE_CLASS(MonoTests, FlagMessages)
void FlagMessages::Bind(ClassBuilder<FlagMessages>& c)
{
    c.Method("OnCollisionExit", &FlagMessages::OnCollisionExit, Access::Private);
    c.Method("OnCollisionStay", &FlagMessages::OnCollisionStay, Access::Private);
    c.Method("OnCollisionStay2D", &FlagMessages::OnCollisionStay2D, Access::Private);
    c.Method("OnAnimatorMove", &FlagMessages::OnAnimatorMove, Access::Private);
    c.Method("OnAnimatorIK", &FlagMessages::OnAnimatorIK, Access::Private);
}

// The sample array comes by non-const reference, so a test's function can change the samples in
// place as well as read them.
std::function<void(Oxbind::Array<float>&, int32_t)> MonoTests::g_OnAudioFilterRead;

OXBIND_DEFINE_CLASS(MonoTests, Filter)
void Filter::Bind(ClassBuilder<Filter>& c)
{
    c.Method("OnAudioFilterRead", &Filter::OnAudioFilterRead, Access::Private);
}

OXBIND_DEFINE_CLASS(MonoTests, RenderCallbacks)
void RenderCallbacks::Bind(ClassBuilder<RenderCallbacks>& c)
{
    c.Method("Start", &RenderCallbacks::Start, Access::Private);
    c.Method("OnRenderObject", &RenderCallbacks::OnRenderObject, Access::Private);
    c.Method("OnRenderImage", &RenderCallbacks::OnRenderImage, Access::Private);
}

OXBIND_DEFINE_CLASS(MonoTests, Settings)
void Settings::Bind(ClassBuilder<Settings>& c)
{
    c.Method("Awake", &Settings::Awake, Access::Private);
    c.Method("OnEnable", &Settings::OnEnable, Access::Private);
    c.Method("OnDisable", &Settings::OnDisable, Access::Private);
    c.Method("OnDestroy", &Settings::OnDestroy, Access::Private);
    c.Field("value", &Settings::value);
}

OXBIND_DEFINE_CLASS(MonoTests::Game, Options)
void Game::Options::Bind(ClassBuilder<Options>&) {}

OXBIND_DEFINE_CLASS(MonoTests, Counter)
void Counter::Bind(ClassBuilder<Counter>& c)
{
    c.Virtual("Update", &Counter::Update, Access::Private);
    c.Field("count", &Counter::count);
}

namespace
{
// Defining a class above is not enough: it joins the assembly only by being chained here, so a new
// test class needs both its Bind and an entry in this list.
void BindMonoTestAssembly(Oxbind::AssemblyBuilder& a)
{
    a.Class<Life>().Class<StartOnly>().Class<ThrowingAwake>().Class<Signatures>().Class<Accepted>().Class<Steps>().Class<Base>().Class<Derived>();
    a.Class<Abstract>().Class<NotAScript>().Class<Messenger>().Class<AllCoroutines>().Class<ValueMessages>().Class<CrossedValueMessages>().Class<FlagMessages>().Class<Settings>().Class<Game::Options>().Class<Counter>().Class<Filter>();
    a.Class<RenderCallbacks>();
    // A function's address can be null only if it is declared weak and nothing in the link defines
    // it. The test makes the extra classes optional: a program linked without them skips the call.
    if (&BindScriptFieldTestClasses != nullptr)
        BindScriptFieldTestClasses(a);
}
} // namespace

// SetUp calls this for each test, but the assembly is registered once and stays for the life of
// the process. The flag is set last, so a start that ends in an exception is not taken for a
// finished one.
void RegisterMonoTestAssembly()
{
    static bool registered = false;
    if (registered)
        return;
    StartTestScripting();
    oxbind_register_assembly("Assembly-CSharp.dll", &BindMonoTestAssembly);
    registered = true;
}

// The order counts: the assembly is registered before the manager that names it wakes up, and the
// managers exist before the clock and the records are reset.
void MonoTest::SetUp()
{
    GameCodeTest::SetUp();
    RegisterMonoTestAssembly();
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
    manager->GetAssemblyNames().push_back("QuarnEngine.dll");
    // Must match the name given to oxbind_register_assembly, which is also the first part of the
    // class identities in the cache test. Both names are added before AwakeFromLoad, so the
    // manager wakes with its list complete.
    manager->GetAssemblyNames().push_back("Assembly-CSharp.dll");
    manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EnsureTestTimeManager();
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(Object::Produce(ClassID_DelayedCallManager, 0, kMemBaseObject, kObjectCreateLocked));
    calls->Reset();
    // RunFrame fetches the manager through GetDelayedCallManager, so the new one has to be placed
    // in the context before the first frame.
    SetManagerPtrInContext(kDelayedCallManager, calls);
    m_Frame = 0;
    // Time starts at 1.0 with frame 0, the base from which RunFrame counts.
    SetTestClock(1.0, 0);
    // Done late, so that anything recorded during the set-up is dropped and the test begins with
    // an empty list.
    Calls().clear();
    g_During = nullptr;
}

// The hook goes first: the test body has returned, so locals it captured are gone, and a script
// called while the base class tears down must not reach them. Entries made during that time are
// cleared by the next SetUp.
void MonoTest::TearDown()
{
    g_During = nullptr;
    Calls().clear();
    GameCodeTest::TearDown();
}

// One frame lasts one second and contains exactly one fixed step, whatever the time. The first
// call after SetUp sets the clock to 2.0 and frame 1, the third to 4.0 and frame 3. The clock
// moves first, so that all scripts and delayed calls of the frame see the same time.
void MonoTest::RunFrame()
{
    ++m_Frame;
    SetTestClock(1.0 + m_Frame, m_Frame);
    DelayedCallManager& calls = GetDelayedCallManager();
    calls.Update(kDelayedCallStartOfFrame);
    // Fixed, normal and late updates run in this order, each followed by a pass of delayed calls.
    // Tests that compare the list of calls depend on it.
    GetFixedBehaviourManager().Update();
    calls.Update(kDelayedCallFixedStep);
    GetBehaviourManager().Update();
    calls.Update(kDelayedCallAfterUpdate);
    GetLateBehaviourManager().Update();
    // The same phase as after the normal updates, run a second time, so that the late updates too
    // have a pass of delayed calls behind them within the frame.
    calls.Update(kDelayedCallAfterUpdate);
}
