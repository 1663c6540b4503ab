/*
 * Serves two separate lookups: built-in engine resources by name and class, and the project's
 * resource container by path, along with the objects its entries depend on. For the first, a
 * static table is turned into records with instance ids and sorted once; GetResource then searches
 * them and loads the object on demand, and the scripting functions add the translation from script
 * types to class ids. For the second, ResourceManager keeps a path container and a dependency
 * list. Both the records and the dependency list are searched by bisection, so they must stay
 * sorted by the same ordering the search uses.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

// ---- Built-in resources ----------------------------------------------------------------------------

namespace
{
// Set by StaticInitialize and released by StaticDestroy; GetBuiltinResourceManager dereferences it
// unchecked, so it may be called only between the two.
BuiltinResourceManager* gBuiltinResourceManager = nullptr;

RegisterRuntimeInitializeAndCleanup gBuiltinResourceManagerInitialize(BuiltinResourceManager::StaticInitialize,
                                                                      BuiltinResourceManager::StaticDestroy, 1);

// One table line. The name alone is not a key: "Arial.ttf" appears as a Material, a Font and a
// Texture2D, and the class tells them apart. Names are compared exactly, including case and
// spacing.
struct BuiltinRow
{
    int localFileID;
    const char* className;
    const char* name;
};

// Local file ids in the built-in resources file, with the class and name each is asked for by.
const BuiltinRow kBuiltinRows[] = {
    {17, "Shader", "Internal-ErrorShader.shader"},
    {60, "Shader", "Shadow-ScreenBlur.shader"},
    {61, "Shader", "Camera-DepthTexture.shader"},
    {62, "Shader", "Camera-DepthNormalTexture.shader"},
    {63, "Shader", "Internal-PrePassLighting.shader"},
    {64, "Shader", "Internal-PrePassCollectShadows.shader"},
    {65, "Shader", "Internal-CombineDepthNormals.shader"},
    {66, "Shader", "Internal-BlitCopy.shader"},
    {67, "Shader", "Shadow-ScreenBlurRotated.shader"},
    {68, "Shader", "Internal-Clear.shader"},
    {102, "Shader", "Internal-Flare.shader"},
    {105, "Shader", "Internal-Halo.shader"},
    {9000, "Shader", "Internal-GUITextureClip.shader"},
    {9001, "Shader", "Internal-GUITextureClipText.shader"},
    {9002, "Shader", "Internal-GUITexture.shader"},
    {9003, "Shader", "Internal-GUITextureBlit.shader"},
    {10001, "Texture2D", "Soft.psd"},
    {10100, "Material", "Arial.ttf"},
    {10101, "Shader", "Font.shader"},
    {10102, "Font", "Arial.ttf"},
    {10103, "Texture2D", "Arial.ttf"},
    {10200, "Mesh", "Sphere.fbx"},
    {10202, "Mesh", "Cube.fbx"},
    {10203, "Mesh", "Cylinder.fbx"},
    {10204, "Mesh", "Plane.fbx"},
    {10205, "Mesh", "Capsule.fbx"},
    {10206, "Mesh", "New-Cylinder.fbx"},
    {10207, "Mesh", "New-Sphere.fbx"},
    {10208, "Mesh", "New-Capsule.fbx"},
    {10209, "Mesh", "New-Plane.fbx"},
    {10210, "Mesh", "Quad.fbx"},
    {10211, "Mesh", "icosphere.fbx"},
    {10212, "Mesh", "icosahedron.fbx"},
    {10213, "Mesh", "pyramid.fbx"},
    {10401, "Texture2D", "EscToExit_back.png"},
    {10402, "Texture2D", "EscToExit_text.png"},
    {10411, "Texture2D", "WarningSign.psd"},
    {10753, "Shader", "Sprites-Default.shader"},
    {10754, "Material", "Sprites-Default.mat"},
    {11000, "MonoBehaviour", "GameSkin/GameSkin.guiskin"},
    {11001, "Texture2D", "GameSkin/box.png"},
    {11002, "Texture2D", "GameSkin/button active.png"},
    {11003, "Texture2D", "GameSkin/button hover.png"},
    {11004, "Texture2D", "GameSkin/button on hover.png"},
    {11005, "Texture2D", "GameSkin/button on.png"},
    {11006, "Texture2D", "GameSkin/button.png"},
    {11007, "Texture2D", "GameSkin/horizontal scrollbar thumb.png"},
    {11008, "Texture2D", "GameSkin/horizontal scrollbar.png"},
    {11009, "Texture2D", "GameSkin/horizontalslider.png"},
    {11010, "Texture2D", "GameSkin/slider thumb active.png"},
    {11011, "Texture2D", "GameSkin/slider thumb.png"},
    {11012, "Texture2D", "GameSkin/slidert humb hover.png"},
    {11013, "Texture2D", "GameSkin/toggle active.png"},
    {11014, "Texture2D", "GameSkin/toggle hover.png"},
    {11015, "Texture2D", "GameSkin/toggle on hover.png"},
    {11016, "Texture2D", "GameSkin/toggle on.png"},
    {11017, "Texture2D", "GameSkin/toggle on active.png"},
    {11018, "Texture2D", "GameSkin/toggle.png"},
    {11019, "Texture2D", "GameSkin/vertical scrollbar thumb.png"},
    {11020, "Texture2D", "GameSkin/vertical scrollbar.png"},
    {11021, "Texture2D", "GameSkin/verticalslider.png"},
    {11022, "Texture2D", "GameSkin/window on.png"},
    {11023, "Texture2D", "GameSkin/window.png"},
    {11024, "Texture2D", "GameSkin/textfield.png"},
    {11025, "Texture2D", "GameSkin/textfield on.png"},
    {11026, "Texture2D", "GameSkin/textfield hover.png"},
    {11998, "MonoScript", "DeveloperConsole"},
    {11999, "MonoScript", "UserAuthorizationDialog"},
    {12000, "MonoScript", "Terrain"},
    {12001, "MonoScript", "GUISkin"},
};

// The engine class id of the script class or of its nearest base that has one; -1 when none.
int NativeClassIDOf(ScriptingClass* klass)
{
    // Without a scripting manager the loop does not run and the answer is -1, the same as for a
    // null class.
    ScriptingManager* manager = GetScriptingManagerPtr();
    for (; klass != nullptr && manager != nullptr; klass = scripting_class_get_parent(klass))
    {
        // The class itself is tried before its parents, so the most derived match wins. A script
        // class without an id whose parent has one gets the parent's id.
        const int classID = manager->ClassIDForScriptingClass(klass);
        if (classID != -1)
            return classID;
    }
    return -1;
}

// Orders by name, then by class id, so equal names sit next to each other. The sort in
// InitializeResources and the search in GetResource both use it and must keep doing so.
bool ResourceLess(const BuiltinResourceManager::Resource& a, const char* name, int classID)
{
    const int order = std::strcmp(a.name, name);
    return order < 0 || (order == 0 && a.classID < classID);
}
}

void BuiltinResourceManager::StaticInitialize()
{
    gBuiltinResourceManager = QUARN_NEW(BuiltinResourceManager, kMemResource);
}

void BuiltinResourceManager::StaticDestroy()
{
    QUARN_DELETE(gBuiltinResourceManager, kMemResource);
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return *gBuiltinResourceManager;
}

void BuiltinResourceManager::InitializeAllResources()
{
    // Works on the shared instance, so StaticInitialize has to have run before this.
    GetBuiltinResourceManager().InitializeResources();
}

void BuiltinResourceManager::InitializeResources()
{
    // Must be set before the loop, because RegisterResourceInternal reads the path to obtain each
    // instance id.
    m_ResourcePath = kResourcePath;
    m_Resources.reserve(sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]));
    for (const BuiltinRow& row : kBuiltinRows)
        RegisterResourceInternal(row.localFileID, row.name, row.className);
    // Sorts only after the last row is in; GetResource's binary search would miss entries in table
    // order. A row registered later would need the list sorted again.
    std::sort(m_Resources.begin(), m_Resources.end(),
              [](const Resource& a, const Resource& b) { return ResourceLess(a, b.name, b.classID); });
}

// Records the resource without dereferencing it; GetResource does that when the resource is first
// asked for. The entry goes at the end, so the caller is responsible for the order.
int32_t BuiltinResourceManager::RegisterResourceInternal(int localFileID, const char* name, const char* className)
{
    Resource resource;
    resource.name = name;
    resource.classID = Object::StringToClassID(className);
    resource.localFileID = localFileID;
    resource.instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(m_ResourcePath, localFileID);
    m_Resources.push_back(resource);
    return resource.instanceID;
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    // A class id no class has (a script type without an engine class) matches no row.
    if (classID < 0)
        return nullptr;
    std::vector<Resource>::iterator found =
        std::lower_bound(m_Resources.begin(), m_Resources.end(), name,
                         [classID](const Resource& r, const std::string& key) { return ResourceLess(r, key.c_str(), classID); });
    // lower_bound gives the first record not less than the key, which may be a different one, so
    // name and class are both checked. The class must match exactly here: asking for "Soft.psd"
    // with any id other than Texture2D's gives null.
    if (found == m_Resources.end() || found->classID != classID || name != found->name)
        return nullptr;

    // Converting the PPtr to a pointer is what reads the object in if needed. The class test then
    // covers a file whose object is not of the class the table names.
    Object* object = PPtr<Object>(found->instanceID);
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;
    if (!found->reportedUnloadable)
        DebugStringToFile(("The resource " + name + " could not be loaded from the resource file!").c_str(), 0, "", __LINE__,
                          kError, 0);
    // Limits the message to once per record; later calls still try to load the object and fail
    // quietly.
    found->reportedUnloadable = true;
    return nullptr;
}

ScriptingObject* GetScriptingBuiltinResourceFromManager(BuiltinResourceManager& manager, ScriptingObject* type,
                                                        const std::string& path)
{
    if (path.empty())
        Scripting::RaiseArgumentException("Invalid path");
    ScriptingClass* klass = scripting_class_from_systemtypeinstance(type, GetScriptingTypeRegistry());
    // May be the id of a base class, or -1, which GetResource answers with null.
    const int classID = NativeClassIDOf(klass);
    ScriptingObject* wrapper = Scripting::ScriptingWrapperFor(manager.GetResource(classID, path));
    // Since the id can belong to a base class, the object found may not be an instance of the type
    // asked for. Asking for a script class derived from an engine class could find a plain engine
    // object, and this test turns that into null. The null tests come first because the class
    // query needs a real wrapper.
    if (wrapper == nullptr || klass == nullptr || !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
        return nullptr;
    return wrapper;
}

ScriptingObject* GetScriptingBuiltinResource(ScriptingObject* type, const std::string& path)
{
    return GetScriptingBuiltinResourceFromManager(GetBuiltinResourceManager(), type, path);
}

// ---- The Resources container -----------------------------------------------------------------------

IMPLEMENT_CLASS(ResourceManager)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(ResourceManager)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(ResourceManager)

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

ResourceManager::~ResourceManager() {}

template<class TransferFunction>
void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // Stored rows need not be in Sorter order, which the binary searches depend on. The stable
    // sort keeps rows for the same object in their stored order, so the search finds the earliest
    // one.
    if constexpr (TransferFunction::kIsReading)
        std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), Dependency::Sorter());
}

// Lowers the case of the key only, so entries are found only if their stored path is already lower
// case. An unknown path gives an empty range; the iterators point into the container.
ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    QuarnStr key(path.c_str(), path.size());
    ToLowerInPlace(key.data(), key.size());
    return m_Container.equal_range(key);
}

// Does nothing for an id without a row. The starting object itself is not read in unless some
// visited row lists it.
void ResourceManager::PreloadDependencies(int instanceID)
{
    // Depth first, each listed object once; explicit frames so that a long chain read from a file
    // cannot exhaust the stack.
    struct Frame
    {
        const Dependency* row;
        size_t next;
    };
    // Kept sorted for the bisection in enter. An id is recorded when its frame is pushed, so a
    // cycle ends: with 1 listing 2 and 2 listing 1, the second visit to 1 returns at once.
    std::vector<int> visited;
    std::vector<Frame> frames;
    auto enter = [&](int id) {
        std::vector<int>::iterator at = std::lower_bound(visited.begin(), visited.end(), id);
        if (at != visited.end() && *at == id)
            return;
        Dependency key;
        key.m_Object = PPtr<Object>(id);
        DependencyContainer::const_iterator row =
            std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, Dependency::Sorter());
        // An object without a row has no dependencies to follow, so it gets no frame and is not
        // recorded.
        if (row == m_DependentAssets.end() || row->m_Object.GetInstanceID() != id)
            return;
        visited.insert(at, id);
        // The frame points at the row inside m_DependentAssets, so that list must not change while
        // the walk runs.
        frames.push_back(Frame{&*row, 0});
    };

    enter(instanceID);
    while (!frames.empty())
    {
        Frame& frame = frames.back();
        if (frame.next == frame.row->m_Dependencies.size())
        {
            frames.pop_back();
            continue;
        }
        // Advances the position before enter is called: enter may grow frames and move its
        // elements, which would leave the frame reference dangling. It is not used again in this
        // pass. The dependency is held as a copy for the same stretch.
        const PPtr<Object> dependency = frame.row->m_Dependencies[frame.next++];
        // Dereferencing reads the object in when it is not loaded.
        static_cast<void>(static_cast<Object*>(dependency));
        enter(dependency.GetInstanceID());
    }
}

// Stores the path exactly as given, while GetPathRange searches in lower case, so the path has to
// arrive in lower case to be found.
void ResourceManager::AddResource(const std::string& path, PPtr<Object> object)
{
    m_Container.insert(std::make_pair(QuarnStr(path.c_str(), path.size()), object));
}

void ResourceManager::AddDependency(PPtr<Object> object, const std::vector<PPtr<Object> >& dependencies)
{
    Dependency row;
    row.m_Object = object;
    row.m_Dependencies = dependencies;
    // Inserting at the upper bound keeps the list sorted without a full sort and places a new row
    // after existing rows for the same object. PreloadDependencies uses the first of such rows.
    m_DependentAssets.insert(std::upper_bound(m_DependentAssets.begin(), m_DependentAssets.end(), row, Dependency::Sorter()),
                             row);
}

ResourceManager& GetResourceManager()
{
    return *GetResourceManagerPtr();
}

ResourceManager* GetResourceManagerPtr()
{
    // The cast is unchecked and relies on this slot holding a ResourceManager.
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(kResourceManager));
}
