/*
 * Runs small behaviours in the player loop that call Application, PlayerPrefs, Debug and the
 * coroutine functions, and writes what they get back as text through Note, so the order of notes
 * is the order of calls. AppStarts, PrefsMode and AuthorizationOperation hand out references to
 * function-local statics, which are the state shared with the test: they belong to no component
 * and so outlive the behaviours that read them. Per-component counters such as m_Updates start
 * again with each new instance. The Bind functions at the end give the runtime each class's
 * methods under their script names.
 */
#include "Tests/Scripts/QuarnEngine/ApplicationScripts.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/StackTrace.h"
#include "Runtime/Threads/Thread.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/QuarnException.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using Oxbind::Ref;
using System::String;
using namespace Oxbind::Literals;

namespace QuarnEngineTests
{
namespace
{
// The null check comes before the conversion, so a null string can be noted; it then reads the
// same as the text "null".
std::string Text(const Ref<String>& text)
{
    return text == nullptr ? "null" : text->ToUTF8();
}
} // namespace

int& AppStarts()
{
    static int starts = 0;
    return starts;
}

void AppReader::Start()
{
    // Counted before the note, so the first start reads 1.
    ++AppStarts();
    Note("start " + std::to_string(AppStarts()) + " in frame " + std::to_string(ScriptFrame()) + ", loadedLevel " +
         std::to_string(Application::get_loadedLevel()) + " \"" + Text(Application::get_loadedLevelName()) + "\" of " +
         std::to_string(Application::get_levelCount()));
    // A later start, as after a level load, notes the level line and nothing else; the queries and
    // requests below are made once.
    if (AppStarts() > 1)
        return;
    Note("platform " + std::to_string(static_cast<int>(Application::get_platform())) + ", editor " +
         std::to_string(Application::get_isEditor()) + ", web " + std::to_string(Application::get_isWebPlayer()) + ", playing " +
         std::to_string(Application::get_isPlaying()));
    Note("version " + Text(Application::get_quarnVersion()));
    Note("persistent " + Text(Application::get_persistentDataPath()));
    // The same key is read without a default, with a default of 7 and as a string, so the note
    // tells the overloads apart.
    Note("GetInt " + std::to_string(PlayerPrefs::GetInt("never"_s)) + " " + std::to_string(PlayerPrefs::GetInt("never"_s, 7)) +
         ", GetString " + Text(PlayerPrefs::GetString("never"_s, "fallback"_s)));
    Application::CaptureScreenshot("shot.png"_s);
    Application::CaptureScreenshot("../shot.png"_s);
    // The address holds a semicolon and a space, characters a shell would take as separators and
    // not as part of it.
    Application::OpenURL("https://example.invalid/store?id=1;touch /tmp/x"_s);
    Application::set_targetFrameRate(30);
}

void AppReader::Update()
{
    // The counter goes up on each call because it is tested first: 1 returns, 2 goes on, 3 and
    // later return. Once a second start is counted this returns too, so loading a level that has
    // an AppReader does not load again without end.
    if (++m_Updates != 2 || AppStarts() > 1)
        return;
    Application::LoadLevel("Nope"_s);
    Note("LoadLevel(\"Game\") in frame " + std::to_string(ScriptFrame()));
    Application::LoadLevel("Game"_s);
}

int& PrefsMode()
{
    static int mode = 0;
    return mode;
}

void PrefsUser::Start()
{
    // The default of -1 tells a missing "best" from the 5 that mode 1 stores.
    Note("best " + std::to_string(PlayerPrefs::GetInt("best"_s, -1)));
    // Mode 1 stores after "best" was noted and before "name" is read, so its notes show the
    // earlier number but the new name.
    if (PrefsMode() == 1)
    {
        PlayerPrefs::SetInt("best"_s, 5);
        // The two escaped bytes are one accented letter in UTF-8, which takes the preference
        // through non-ASCII text.
        PlayerPrefs::SetString("name"_s, "caf\xC3\xA9"_s);
    }
    Note("name " + Text(PlayerPrefs::GetString("name"_s, ""_s)));
}

void PrefsUser::OnDisable()
{
    // OnDisable and OnDestroy store under different keys, so the preferences show which of them
    // ran.
    if (PrefsMode() == 3)
        PlayerPrefs::SetInt("disabled"_s, 1);
}

void PrefsUser::OnDestroy()
{
    if (PrefsMode() == 3)
        PlayerPrefs::SetInt("destroyed"_s, 2);
}

void LogListener::Start()
{
    Application::RegisterLogCallback(Oxbind::NewDelegate<Application::LogCallback>(Ref<LogListener>(this), &LogListener::A));
    Application::RegisterLogCallback(Oxbind::NewDelegate<Application::LogCallback>(Ref<LogListener>(this), &LogListener::B));
}

void LogListener::Update()
{
    // Equality, not a lower bound, makes the removal happen once, in the third update.
    if (++m_Updates == 3)
        Application::RegisterLogCallback(nullptr);
}

void LogListener::A(Ref<String> condition, Ref<String>, QuarnEngine::LogType type)
{
    // The stack trace parameter has no name because the note leaves it out.
    Note("A " + Text(condition) + "|" + std::to_string(static_cast<int>(type)) + "|" + std::to_string(Thread::CurrentThreadIsMainThread()));
}

void LogListener::B(Ref<String> condition, Ref<String>, QuarnEngine::LogType type)
{
    Note("B " + Text(condition) + "|" + std::to_string(static_cast<int>(type)) + "|" + std::to_string(Thread::CurrentThreadIsMainThread()));
}

Ref<QuarnEngine::AsyncOperation>& AuthorizationOperation()
{
    static Ref<QuarnEngine::AsyncOperation> operation;
    return operation;
}

void AuthorizationWaiter::Start()
{
    StartCoroutine(Wait());
}

Ref<System::Collections::IEnumerator> AuthorizationWaiter::Wait()
{
    // The operation is read when the coroutine's body gets here, so it has to be set before then.
    co_yield AuthorizationOperation();
    Note("resumed in frame " + std::to_string(ScriptFrame()));
}

void DebugUser::Start()
{
    static const Oxbind::FrameMethod s_Start{"QuarnEngineTests", "DebugUser", "Start", ""};
    // Keep this line and the next together: the next takes its own line number less one as the
    // line of this frame, and a line put between them would make the noted position wrong.
    OXBIND_SCRIPT_FRAME(s_Start);
    const int frameLine = __LINE__ - 1;
    std::string where = "frame at ";
    where.append(__FILE__).append(":").append(std::to_string(frameLine));
    Note(where);
    // Called without Outcome, so an exception here would end Start before the notes below.
    Debug::Log(nullptr);
    Note("LogWarning(null): " + Outcome([] { Debug::LogWarning(nullptr); }));
    Note("LogError(null, this): " + Outcome([this] { Debug::LogError(nullptr, Ref<QuarnEngine::Object>(this)); }));
    Debug::LogWarning("careful"_s);
    Debug::LogError("bad"_s, Ref<QuarnEngine::Object>(this));
    Debug::LogException(Oxbind::New<System::InvalidOperationException>("oops"_s));
    Ref<QuarnException> plain = Oxbind::New<QuarnException>();
    Note("QuarnException() " + plain->get_Message()->ToUTF8() + " " + std::to_string(plain->get_HResult()));
    Note("id " + std::to_string(GetInstanceID()));
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, DebugUser)
void QuarnEngineTests::DebugUser::Bind(Oxbind::ClassBuilder<DebugUser>& c)
{
    c.Method("Start", &DebugUser::Start, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, AuthorizationWaiter)
void QuarnEngineTests::AuthorizationWaiter::Bind(Oxbind::ClassBuilder<AuthorizationWaiter>& c)
{
    c.Method("Start", &AuthorizationWaiter::Start, Oxbind::Access::Private);
    c.Method("Wait", &AuthorizationWaiter::Wait, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, AppReader)
void QuarnEngineTests::AppReader::Bind(Oxbind::ClassBuilder<AppReader>& c)
{
    c.Method("Start", &AppReader::Start, Oxbind::Access::Private);
    c.Method("Update", &AppReader::Update, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, PrefsUser)
void QuarnEngineTests::PrefsUser::Bind(Oxbind::ClassBuilder<PrefsUser>& c)
{
    c.Method("Start", &PrefsUser::Start, Oxbind::Access::Private);
    c.Method("OnDisable", &PrefsUser::OnDisable, Oxbind::Access::Private);
    c.Method("OnDestroy", &PrefsUser::OnDestroy, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, LogListener)
void QuarnEngineTests::LogListener::Bind(Oxbind::ClassBuilder<LogListener>& c)
{
    c.Method("Start", &LogListener::Start, Oxbind::Access::Private);
    c.Method("Update", &LogListener::Update, Oxbind::Access::Private);
    c.Method("A", &LogListener::A, Oxbind::Access::Private);
    c.Method("B", &LogListener::B, Oxbind::Access::Private);
}
