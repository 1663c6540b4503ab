#pragma once

// Assets reached by name instead of by reference.
//
// BuiltinResourceManager lists the engine's own assets, which live in the built-in resources file
// every player carries ("Library/quarn default resources", remapped by the player start). Engine
// code asks for one by class id and name; the object is read from the file on first use.
//
// ResourceManager is the global manager (context slot 12) holding the Resources container: lower-case
// resource paths to the objects stored under them, and for objects that need others, those others.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The path the persistent manager knows the built-in resources file by.
inline constexpr const char kResourcePath[] = "Library/quarn default resources";

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        int32_t classID;
        int32_t localFileID;
        int32_t instanceID;
        bool reportedUnloadable = false; // its error is given once: the renderers ask every frame
    };

    // The run-time initialise and clean-up pair: the global instance with an empty list.
    static void StaticInitialize();
    static void StaticDestroy();

    // Fills the list of the global instance (engine graphics start-up, once).
    static void InitializeAllResources();
    void InitializeResources();
    // Appends one row; answers the instance id reserved for it.
    int32_t RegisterResourceInternal(int localFileID, const char* name, const char* className);

    // The object of exactly that class id and name (names compare byte for byte); null when there is
    // no such row, and null with an error (the first time only) when the row's object cannot be
    // read as that class.
    Object* GetResource(int classID, const std::string& name);

    const std::vector<Resource>& GetResources() const { return m_Resources; }
    const std::string& GetResourcePath() const { return m_ResourcePath; }

private:
    std::vector<Resource> m_Resources;
    std::string m_ResourcePath;
};

BuiltinResourceManager& GetBuiltinResourceManager();

// Resources.GetBuiltinResource: the wrapper of the built-in resource of the type and path, or null.
// An empty path raises ArgumentException "Invalid path".
ScriptingObject* GetScriptingBuiltinResourceFromManager(BuiltinResourceManager& manager, ScriptingObject* type,
                                                        const std::string& path);
ScriptingObject* GetScriptingBuiltinResource(ScriptingObject* type, const std::string& path);

class ResourceManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ResourceManager, GlobalGameManager)

    struct Dependency
    {
        QUARN_DECLARE_SERIALIZE(ResourceManager_Dependency)

        PPtr<Object> m_Object;
        std::vector<PPtr<Object> > m_Dependencies;

        struct Sorter
        {
            bool operator()(const Dependency& a, const Dependency& b) const
            {
                return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
            }
        };
    };

    // Equal keys keep the order they were inserted in.
    typedef std::multimap<QuarnStr, PPtr<Object> > Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef std::vector<Dependency> DependencyContainer;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The entries whose key equals the lower-cased path; first == second when there is none.
    Range GetPathRange(const std::string& path) const;
    // Reads every object the given one needs, directly or through other listed objects, once each.
    void PreloadDependencies(int instanceID);

    const Container& GetContainer() const { return m_Container; }
    const DependencyContainer& GetDependentAssets() const { return m_DependentAssets; }
    // For code that builds a container (the data builder, tests): keeps the rows sorted.
    void AddResource(const std::string& path, PPtr<Object> object);
    void AddDependency(PPtr<Object> object, const std::vector<PPtr<Object> >& dependencies);

protected:
    ~ResourceManager() override;

private:
    void VisitDependencies(int instanceID, std::vector<int>& visited);

    Container m_Container;
    DependencyContainer m_DependentAssets;
};

void RegisterClass_ResourceManager();

// The manager in context slot 12, or null.
ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();
