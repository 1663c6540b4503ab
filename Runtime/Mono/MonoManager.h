#pragma once

// The script manager (class id 116, slot 5): reads its list of script assemblies with the global
// managers, opens them in the run time, answers class lookups, maps images to assembly indices and
// finds built-in engine classes. Also the start-up of the run time and the string argument form of
// internal calls.

#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingManager.h"

class MonoManager : public ScriptingManager
{
    REGISTER_DERIVED_CLASS(MonoManager, ScriptingManager)

    MonoManager(MemLabelId label, ObjectCreationMode mode);

    // Opens the assemblies, fills the common classes, builds the class tables and registers the
    // log preprocessor; the base class's awake is not called.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void LoadAssemblies();
    // The core library first, then every loaded image in index order; the assembly name is not used.
    ScriptingClass* GetScriptingClass(const char* assembly, const char* nameSpace, const char* className);
    int GetAssemblyIndexFromImage(ScriptingImage* image) const;
    ScriptingImage* GetImageFromAssemblyIndex(int index) const;
    // A class of namespace "QuarnEngine" in the assembly at index 0; logs when missing unless optional.
    ScriptingClass* GetBuiltinMonoClass(const char* name, bool optional = false);

    std::vector<std::string>& GetAssemblyNames() { return m_AssemblyNames; }
    int GetAssemblyCount() const { return int(m_AssemblyNames.size()); }

protected:
    ~MonoManager() override;

private:
    std::vector<std::string> m_AssemblyNames;
    std::vector<ScriptingImage*> m_ScriptImages;
};

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();
ScriptingClass* GetBuiltinScriptingClass(const char* name, bool optional = false);
void RegisterClass_MonoManager();

// Start-up: every internal call registered, then the run time started. Called once by the
// process entry before the application starts.
void InitializeScriptingBackend();
// Hands the data folder's "Managed" subfolder to the run time as its configuration directory.
bool InitializeOxbindFromMain(const std::string& configurationDirectory);

// How an internal call receives a script string argument.
class ICallString
{
public:
    explicit ICallString(ScriptingString* string = nullptr) : str(string) {}
    bool IsNull() const { return str == nullptr; }
    std::string AsUTF8() const;
    operator std::string() const { return AsUTF8(); }

    ScriptingString* str;
};
