// The test scripts' assembly "QuarnEngine.Tests.dll": scripts on the scripting interface that note
// what they see, for the tests that run them in a scene (Tests/Support/ScriptSceneFixture.h).
#pragma once

#include <string>
#include <vector>

struct OxbindObject;
namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kTestScriptsAssemblyName[] = "QuarnEngine.Tests.dll";
inline constexpr const char kTestScriptsNameSpace[] = "QuarnEngineTests";

void RegisterQuarnEngineTestScripts(Oxbind::AssemblyBuilder& assembly);

// What the scripts noted, in order (main thread).
std::vector<std::string>& ScriptNotes();
void Note(const std::string& line);
// The frame the player is in, as the fixture counts them (1 for the first).
int& ScriptFrame();

namespace QuarnEngineTests
{
// In the builder (ScriptSceneFixture::ScriptFields): the persistent calls of the StoredEventHost's
// event, targeting the Listener scripts `a` and `b`.
void StoreSceneCalls(OxbindObject* host, OxbindObject* a, OxbindObject* b);
} // namespace QuarnEngineTests
