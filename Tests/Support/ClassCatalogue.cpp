/*
 * Registers the engine's classes for tests from one table of ids, names and base classes. Ids with
 * a real implementation use that type's own registration; the others get a generated stub that
 * derives from the nearest implemented ancestor. Both kinds end up in an array indexed by class
 * id, whose entries can register a class at once or leave a callback for later registration. The
 * queries at the end read the same table, so a class is described in one place only.
 */
#include "Tests/Support/ClassCatalogue.h"

#include <array>
#include <utility>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioEffectFilters.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/RenderingSeams.h"

namespace
{
// One engine class as the tests know it. The rows are read at compile time to choose the base
// class of each stub, so a wrong superClassID changes the type of a stub and not just its
// registration data.
struct CatalogueRow
{
    int classID;
    const char* name;
    // -1 marks the root, Object. Any other value has to be the id of another row, since the walk
    // to an ancestor uses the looked-up index without checking it.
    int superClassID;
    // Makes a stub's producer return null, and is passed on when the stub is registered.
    bool isAbstract;
    // Read by GameClassIDs as its first filter; classes without it can still be registered by id.
    bool registeredInGame;
};

// The ids ascend but have gaps, so a row's position is not its id. A base class may stand after
// its subclasses, as with GameObject (1) and EditorExtension (18), so registration cannot simply
// follow the order of the table. Ids must be unique, because a lookup stops at the first match.
constexpr CatalogueRow kCatalogue[] = {
    {0, "Object", -1, true, true},
    {1, "GameObject", 18, false, true},
    {2, "Component", 18, false, true},
    {3, "LevelGameManager", 9, true, true},
    {4, "Transform", 2, false, true},
    {5, "TimeManager", 6, false, true},
    {6, "GlobalGameManager", 9, true, true},
    {8, "Behaviour", 2, true, true},
    {9, "GameManager", 0, true, true},
    {11, "AudioManager", 6, false, true},
    {13, "InputManager", 6, false, true},
    {18, "EditorExtension", 0, false, true},
    {19, "Physics2DSettings", 6, false, true},
    {20, "Camera", 8, false, true},
    {21, "Material", 130, false, true},
    {23, "MeshRenderer", 25, false, true},
    {25, "Renderer", 2, true, true},
    {27, "Texture", 130, true, true},
    {28, "Texture2D", 27, false, true},
    {29, "SceneSettings", 3, false, true},
    {30, "GraphicsSettings", 6, false, true},
    {33, "MeshFilter", 2, false, true},
    {43, "Mesh", 130, false, true},
    {47, "QualitySettings", 6, false, true},
    {48, "Shader", 49, false, true},
    {49, "TextAsset", 130, false, true},
    {50, "Rigidbody2D", 2, false, false},
    {53, "Collider2D", 8, true, true},
    {54, "Rigidbody", 2, false, true},
    {55, "PhysicsManager", 6, false, true},
    {56, "Collider", 2, true, true},
    {57, "Joint", 2, true, false},
    {58, "CircleCollider2D", 53, false, false},
    {59, "HingeJoint", 57, false, false},
    {60, "PolygonCollider2D", 69, false, false},
    {61, "BoxCollider2D", 53, false, false},
    {62, "PhysicsMaterial2D", 130, false, false},
    {64, "MeshCollider", 56, false, false},
    {65, "BoxCollider", 56, false, true},
    {68, "EdgeCollider2D", 53, false, false},
    {69, "PolygonColliderBase2D", 53, true, false},
    {74, "AnimationClip", 207, false, true},
    {75, "ConstantForce", 8, false, false},
    {78, "TagManager", 6, false, true},
    {81, "AudioListener", 180, false, true},
    {82, "AudioSource", 180, false, true},
    {83, "AudioClip", 130, false, true},
    {84, "RenderTexture", 27, false, true},
    {89, "Cubemap", 28, false, true},
    {90, "Avatar", 130, false, false},
    {91, "AnimatorController", 93, false, true},
    {92, "GUILayer", 8, false, true},
    {93, "RuntimeAnimatorController", 130, true, true},
    {94, "ScriptMapper", 6, false, true},
    {95, "Animator", 8, false, true},
    {98, "DelayedCallManager", 6, false, true},
    {102, "TextMesh", 2, false, true},
    {104, "RenderSettings", 3, false, true},
    {108, "Light", 8, false, true},
    {111, "Animation", 8, false, true},
    {114, "MonoBehaviour", 8, false, true},
    {115, "MonoScript", 49, false, true},
    {116, "MonoManager", 6, false, true},
    {117, "Texture3D", 27, false, true},
    {124, "FlareLayer", 8, false, true},
    {126, "NavMeshLayers", 6, false, true},
    {127, "HaloManager", 3, false, true},
    {128, "Font", 130, false, true},
    {129, "PlayerSettings", 6, false, true},
    {130, "NamedObject", 18, true, true},
    {131, "GUITexture", 133, false, true},
    {132, "GUIText", 133, false, true},
    {133, "GUIElement", 8, true, true},
    {134, "PhysicMaterial", 130, false, false},
    {135, "SphereCollider", 56, false, false},
    {136, "CapsuleCollider", 56, false, false},
    {138, "FixedJoint", 57, false, false},
    {140, "RaycastCollider", 56, false, false},
    {141, "BuildSettings", 6, false, true},
    {142, "AssetBundle", 130, false, true},
    {143, "CharacterController", 56, false, false},
    {144, "CharacterJoint", 57, false, false},
    {145, "SpringJoint", 57, false, false},
    {146, "WheelCollider", 56, false, false},
    {147, "ResourceManager", 6, false, true},
    {150, "PreloadData", 130, false, true},
    {153, "ConfigurableJoint", 57, false, false},
    {154, "TerrainCollider", 56, false, true},
    {156, "TerrainData", 130, false, true},
    {157, "LightmapSettings", 3, false, true},
    {158, "WebCamTexture", 27, false, false},
    {160, "InteractiveCloth", 183, false, false},
    {161, "ClothRenderer", 25, false, false},
    {163, "SkinnedCloth", 183, false, false},
    {164, "AudioReverbFilter", 181, false, false},
    {165, "AudioHighPassFilter", 181, false, false},
    {166, "AudioChorusFilter", 181, false, false},
    {167, "AudioReverbZone", 8, false, false},
    {168, "AudioEchoFilter", 181, false, false},
    {169, "AudioLowPassFilter", 181, false, false},
    {170, "AudioDistortionFilter", 181, false, false},
    {180, "AudioBehaviour", 8, true, true},
    {181, "AudioFilter", 8, true, false},
    {183, "Cloth", 8, true, false},
    {191, "OffMeshLink", 8, false, false},
    {193, "Tree", 2, false, false},
    {194, "NavMesh", 130, false, false},
    {195, "NavMeshAgent", 8, false, false},
    {196, "NavMeshSettings", 3, false, true},
    {198, "ParticleSystem", 2, false, true},
    {207, "Motion", 130, true, true},
    {208, "NavMeshObstacle", 8, false, false},
    {212, "SpriteRenderer", 25, false, true},
    {213, "Sprite", 130, false, true},
    {221, "AnimatorOverrideController", 93, false, false},
    {222, "CanvasRenderer", 2, false, true},
    {223, "Canvas", 8, false, true},
    {224, "RectTransform", 4, false, true},
    {225, "CanvasGroup", 8, false, true},
    {229, "AnchoredJoint2D", 230, true, false},
    {230, "Joint2D", 8, true, false},
    {231, "SpringJoint2D", 229, false, false},
    {232, "DistanceJoint2D", 229, false, false},
    {233, "HingeJoint2D", 229, false, false},
    {234, "SliderJoint2D", 229, false, false},
    {235, "WheelJoint2D", 229, false, false},
};

constexpr int kCatalogueSize = int(sizeof(kCatalogue) / sizeof(kCatalogue[0]));

// Gives the position of an id's row, or -1 for an id without one: id 8 is found at index 7,
// because there is no row for 7. It is constexpr so that the stubs can use it in their template
// arguments.
constexpr int CatalogueIndex(int classID)
{
    for (int i = 0; i < kCatalogueSize; ++i)
        if (kCatalogue[i].classID == classID)
            return i;
    return -1;
}

// ---- Implemented classes -----------------------------------------------------------------------------
// Each implemented class maps its id to its type and its registration entry. Add a line here when a
// class gets its real implementation; its stubs then derive from it.

template<int ID> struct Implemented
{
    // The general case has no Type, Entry or Register, so kExists must be tested before any of
    // them is named for an id that may be a stub.
    static constexpr bool kExists = false;
};

template<> struct Implemented<ClassID_Object>
{
    static constexpr bool kExists = true;
    typedef Object Type;
    // Empty because the root leaves no callback; RegisterCatalogueClasses skips it as well. It is
    // registered through Register, for instance when a stub directly below it finds it missing.
    static void Entry() {}
    static void Register() { Object::RegisterClass(); }
};

// Here the two paths differ: Entry calls the free registration function of the class, while
// Register calls the static member and so registers at once.
template<> struct Implemented<ClassID_EditorExtension>
{
    static constexpr bool kExists = true;
    typedef EditorExtension Type;
    static void Entry() { RegisterClass_EditorExtension(); }
    static void Register() { EditorExtension::RegisterClass(); }
};

template<> struct Implemented<ClassID_NamedObject>
{
    static constexpr bool kExists = true;
    typedef NamedObject Type;
    static void Entry() { RegisterClass_NamedObject(); }
    static void Register() { NamedObject::RegisterClass(); }
};

template<> struct Implemented<ClassID_GameObject>
{
    static constexpr bool kExists = true;
    typedef Quarn::GameObject Type;
    static void Entry() { RegisterClass_GameObject(); }
    static void Register() { Quarn::GameObject::RegisterClass(); }
};

template<> struct Implemented<ClassID_Component>
{
    static constexpr bool kExists = true;
    typedef Quarn::Component Type;
    static void Entry() { RegisterClass_Component(); }
    static void Register() { Quarn::Component::RegisterClass(); }
};

template<> struct Implemented<ClassID_Transform>
{
    static constexpr bool kExists = true;
    typedef Transform Type;
    static void Entry() { RegisterClass_Transform(); }
    static void Register() { Transform::RegisterClass(); }
};

// Stub behaviours (cameras, lights, audio sources ...) belong to no update list.
class StubBehaviour : public Behaviour
{
public:
    StubBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    // Both overrides do nothing, so enabling or disabling a stub touches no manager. Stubs of
    // Behaviour's subclasses inherit this through Implemented.
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~StubBehaviour() override {}
};

// Stub audio sources and listeners (until they are built) belong to no update list either.
class StubAudioBehaviour : public AudioBehaviour
{
public:
    StubAudioBehaviour(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~StubAudioBehaviour() override {}
};

template<> struct Implemented<ClassID_Behaviour>
{
    static constexpr bool kExists = true;
    // Type is only what stubs derive from. Registration still goes to the real Behaviour, so the
    // helper class never appears as a class of its own.
    typedef StubBehaviour Type;
    static void Entry() { RegisterClass_Behaviour(); }
    static void Register() { Behaviour::RegisterClass(); }
};

template<> struct Implemented<ClassID_MonoBehaviour>
{
    static constexpr bool kExists = true;
    typedef MonoBehaviour Type;
    static void Entry() { RegisterClass_MonoBehaviour(); }
    static void Register() { MonoBehaviour::RegisterClass(); }
};

template<> struct Implemented<ClassID_MonoScript>
{
    static constexpr bool kExists = true;
    typedef MonoScript Type;
    static void Entry() { RegisterClass_MonoScript(); }
    static void Register() { MonoScript::RegisterClass(); }
};

// Implemented classes whose registration entry is RegisterClass_<Name>; TYPE is what stubs of their
// subclasses derive from.
#define QUARN_CATALOGUE_IMPLEMENTED(NAME, TYPE) \
    template<> struct Implemented<ClassID_##NAME> \
    { \
        static constexpr bool kExists = true; \
        typedef TYPE Type; \
        static void Entry() { RegisterClass_##NAME(); } \
        static void Register() { TYPE::RegisterClass(); } \
    };

// A new line belongs in this block: a specialisation has to be seen before its id is first used,
// and IsImplementedImpl below uses every id. The second argument may be a helper type instead of
// the class itself, as for AudioBehaviour and Renderer, where stubs need the missing overrides.
QUARN_CATALOGUE_IMPLEMENTED(GameManager, GameManager)
QUARN_CATALOGUE_IMPLEMENTED(GlobalGameManager, GlobalGameManager)
QUARN_CATALOGUE_IMPLEMENTED(LevelGameManager, LevelGameManager)
QUARN_CATALOGUE_IMPLEMENTED(TagManager, TagManager)
QUARN_CATALOGUE_IMPLEMENTED(MonoManager, MonoManager)
QUARN_CATALOGUE_IMPLEMENTED(TextAsset, TextAsset)
QUARN_CATALOGUE_IMPLEMENTED(DelayedCallManager, DelayedCallManager)
QUARN_CATALOGUE_IMPLEMENTED(LightmapSettings, LightmapSettings)
QUARN_CATALOGUE_IMPLEMENTED(BuildSettings, BuildSettings)
QUARN_CATALOGUE_IMPLEMENTED(PlayerSettings, PlayerSettings)
QUARN_CATALOGUE_IMPLEMENTED(QualitySettings, QualitySettings)
QUARN_CATALOGUE_IMPLEMENTED(TimeManager, TimeManager)
QUARN_CATALOGUE_IMPLEMENTED(AudioManager, AudioManager)
QUARN_CATALOGUE_IMPLEMENTED(AudioListener, AudioListener)
QUARN_CATALOGUE_IMPLEMENTED(AudioSource, AudioSource)
QUARN_CATALOGUE_IMPLEMENTED(AudioClip, AudioClip)
QUARN_CATALOGUE_IMPLEMENTED(AudioBehaviour, StubAudioBehaviour)
QUARN_CATALOGUE_IMPLEMENTED(AudioFilter, AudioFilter)
QUARN_CATALOGUE_IMPLEMENTED(AudioReverbFilter, AudioReverbFilter)
QUARN_CATALOGUE_IMPLEMENTED(AudioHighPassFilter, AudioHighPassFilter)
QUARN_CATALOGUE_IMPLEMENTED(AudioChorusFilter, AudioChorusFilter)
QUARN_CATALOGUE_IMPLEMENTED(AudioEchoFilter, AudioEchoFilter)
QUARN_CATALOGUE_IMPLEMENTED(AudioLowPassFilter, AudioLowPassFilter)
QUARN_CATALOGUE_IMPLEMENTED(AudioDistortionFilter, AudioDistortionFilter)
QUARN_CATALOGUE_IMPLEMENTED(AudioReverbZone, AudioReverbZone)
QUARN_CATALOGUE_IMPLEMENTED(InputManager, InputManager)
QUARN_CATALOGUE_IMPLEMENTED(AssetBundle, AssetBundle)
QUARN_CATALOGUE_IMPLEMENTED(Motion, Motion)
QUARN_CATALOGUE_IMPLEMENTED(AnimationClip, AnimationClip)
QUARN_CATALOGUE_IMPLEMENTED(Animation, Animation)
QUARN_CATALOGUE_IMPLEMENTED(RuntimeAnimatorController, RuntimeAnimatorController)
QUARN_CATALOGUE_IMPLEMENTED(AnimatorController, AnimatorController)
QUARN_CATALOGUE_IMPLEMENTED(AnimatorOverrideController, AnimatorOverrideController)
QUARN_CATALOGUE_IMPLEMENTED(Avatar, Avatar)
QUARN_CATALOGUE_IMPLEMENTED(ResourceManager, ResourceManager)
QUARN_CATALOGUE_IMPLEMENTED(PreloadData, PreloadData)
QUARN_CATALOGUE_IMPLEMENTED(Shader, Shader)
QUARN_CATALOGUE_IMPLEMENTED(ScriptMapper, ScriptMapper)
// Renderer is abstract; stubs of its subclasses need a Render.
QUARN_CATALOGUE_IMPLEMENTED(Renderer, CatalogueRendererBase)
// Stand-ins of neighbouring subsystems (Tests/Support), and the texture classes.
QUARN_CATALOGUE_IMPLEMENTED(Material, Quarn::Material)
QUARN_CATALOGUE_IMPLEMENTED(Texture, Texture)
QUARN_CATALOGUE_IMPLEMENTED(Texture2D, Texture2D)
QUARN_CATALOGUE_IMPLEMENTED(RenderTexture, RenderTexture)
QUARN_CATALOGUE_IMPLEMENTED(Cubemap, Cubemap)
QUARN_CATALOGUE_IMPLEMENTED(Texture3D, Texture3D)
QUARN_CATALOGUE_IMPLEMENTED(MeshFilter, MeshFilter)
QUARN_CATALOGUE_IMPLEMENTED(MeshRenderer, MeshRenderer)
QUARN_CATALOGUE_IMPLEMENTED(Mesh, Mesh)
QUARN_CATALOGUE_IMPLEMENTED(Sprite, Sprite)
QUARN_CATALOGUE_IMPLEMENTED(SpriteRenderer, SpriteRenderer)
QUARN_CATALOGUE_IMPLEMENTED(Font, Font)
QUARN_CATALOGUE_IMPLEMENTED(TextMesh, TextMesh)
QUARN_CATALOGUE_IMPLEMENTED(RectTransform, UI::RectTransform)
QUARN_CATALOGUE_IMPLEMENTED(CanvasGroup, UI::CanvasGroup)
#undef QUARN_CATALOGUE_IMPLEMENTED

constexpr bool IsImplemented(int classID);

// A function parameter cannot be a template argument, so the id is compared with every index in
// turn and the trait is read from the index that matches. EditorExtension (18) gives true, Camera
// (20) has no specialisation and gives false, and an id outside the sequence matches nothing and
// also gives false.
template<size_t... I>
constexpr bool IsImplementedImpl(int classID, std::index_sequence<I...>)
{
    return ((int(I) == classID && Implemented<int(I)>::kExists) || ...);
}

constexpr bool IsImplemented(int classID)
{
    return IsImplementedImpl(classID, std::make_index_sequence<Object::kLargestClassID>());
}

// Walks up the base classes and returns the first implemented id, counting the argument itself.
// For the base of MeshCollider it starts at Collider (56), which is not implemented, and stops at
// Component (2). The walk ends at Object at the latest, which is implemented. A base id without a
// row would index the table at -1, which stops compilation where the result is a template
// argument.
constexpr int NearestImplementedAncestor(int classID)
{
    for (int id = classID; id >= 0; id = kCatalogue[CatalogueIndex(id)].superClassID)
        if (IsImplemented(id))
            return id;
    return 0;
}

// ---- Stubs -----------------------------------------------------------------------------------------

template<int ID>
class CatalogueStub : public Implemented<NearestImplementedAncestor(kCatalogue[CatalogueIndex(ID)].superClassID)>::Type
{
    // The C++ base can be further up than the registered one: the stub of MeshCollider derives
    // from Component, while its row still registers it under Collider.
    typedef typename Implemented<NearestImplementedAncestor(kCatalogue[CatalogueIndex(ID)].superClassID)>::Type Base;

public:
    CatalogueStub(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}
    // Reports the stub's own id; without this a stub would answer with whatever its implemented
    // ancestor reports.
    int GetClassIDVirtualInternal() const override { return ID; }

    static Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        // Abstract classes are registered with a producer too, and it answers null, so no instance
        // of them can be made this way.
        if (kCatalogue[CatalogueIndex(ID)].isAbstract)
            return nullptr;
        return ObjectProducer<CatalogueStub, false>::Produce(label, mode);
    }

protected:
    ~CatalogueStub() override {}
};

// Declared ahead because the calls form a loop: RegisterStub asks for its base class here, and the
// lookup leads through the array back to RegisterStub of another id.
void RegisterByID(int classID);

template<int ID> void RegisterStub()
{
    constexpr CatalogueRow row = kCatalogue[CatalogueIndex(ID)];
    // The base class has to be known before the class itself. For FixedJoint (138) this registers
    // Joint (57), whose own stub does the same for Component (2). The test keeps a base shared by
    // several stubs from being registered again by each of them.
    if (Object::ClassIDToRTTI(row.superClassID) == nullptr)
        RegisterByID(row.superClassID);
    // Size and producer come from the stub type, while name, base and abstract flag come from the
    // row, so type queries see the engine's hierarchy and not the C++ one of the stubs.
    Object::RegisterClass(ID, row.superClassID, row.name, int(sizeof(CatalogueStub<ID>)), &CatalogueStub<ID>::Produce,
                          row.isAbstract);
}

template<int ID> void LeaveStubCallbacks()
{
    // Nothing is registered yet: RegisterStub is only left under this id, to run when the class
    // callbacks are run. The other three callbacks are not used by stubs.
    RegisterInitializeClassCallback(ID, &RegisterStub<ID>, nullptr, nullptr, nullptr);
}

// The two ways to register one class. Both pointers are null for an id that has no row, and
// callers check for that before they call.
struct Registration
{
    // Registers the class on the spot, and for a stub also its missing base classes.
    void (*registerNow)();
    // Leaves the registration to be done later, together with that of the other classes.
    void (*leaveCallbacks)();
};

template<int ID> constexpr Registration RegistrationFor()
{
    // The order of the branches matters. An id without a row must be caught first, because naming
    // its stub would look up row -1; the discarded branches are not instantiated, so the stub type
    // is never formed for it.
    if constexpr (CatalogueIndex(ID) < 0)
        return Registration{nullptr, nullptr};
    else if constexpr (Implemented<ID>::kExists)
        return Registration{&Implemented<ID>::Register, &Implemented<ID>::Entry};
    else
        return Registration{&RegisterStub<ID>, &LeaveStubCallbacks<ID>};
}

template<size_t... I>
constexpr std::array<Registration, sizeof...(I)> MakeRegistrations(std::index_sequence<I...>)
{
    // One entry for each id from 0 upwards, gaps included, so that an entry's position equals its
    // class id.
    return {RegistrationFor<int(I)>()...};
}

// Indexed directly by class id. The size is also the limit: an id has to be below kLargestClassID
// to have an entry.
const std::array<Registration, Object::kLargestClassID> kRegistrations =
    MakeRegistrations(std::make_index_sequence<Object::kLargestClassID>());

void RegisterByID(int classID)
{
    // -1 is the base id of the root, so a request for the base of Object ends here quietly instead
    // of failing the check below.
    if (classID < 0)
        return;
    // Fails for ids that are too large as well as for gaps in the table, such as 7, whose entry
    // holds null pointers.
    AssertMsg(classID < Object::kLargestClassID && kRegistrations[classID].registerNow != nullptr,
              "Class id %d is not in the catalogue", classID);
    kRegistrations[classID].registerNow();
}
}

const std::vector<CatalogueClass>& GetClassCatalogue()
{
    // Built on the first call and then kept unchanged for the rest of the process, so references
    // and pointers into it stay valid.
    static const std::vector<CatalogueClass> catalogue = [] {
        std::vector<CatalogueClass> v;
        for (const CatalogueRow& r : kCatalogue)
            v.push_back(CatalogueClass{r.classID, r.name, r.superClassID, r.isAbstract, r.registeredInGame});
        return v;
    }();
    return catalogue;
}

// Returns a pointer into the shared catalogue, which the caller must not delete, or null when the
// id has no row.
const CatalogueClass* FindCatalogueClass(int classID)
{
    for (const CatalogueClass& c : GetClassCatalogue())
        if (c.classID == classID)
            return &c;
    return nullptr;
}

// Lists every row in table order, abstract classes and Object included; the result can be passed
// to RegisterCatalogueClasses as it is.
std::vector<int> AllCatalogueClassIDs()
{
    std::vector<int> ids;
    for (const CatalogueRow& r : kCatalogue)
        ids.push_back(r.classID);
    return ids;
}

std::vector<int> GameClassIDs()
{
    std::vector<int> ids;
    // Three classes are left out although their rows carry the flag. GUIElement is still
    // registered when needed: the stubs of GUITexture and GUIText register their missing base
    // first.
    for (const CatalogueRow& r : kCatalogue)
        if (r.registeredInGame && r.classID != ClassID_Object && r.classID != ClassID_GlobalGameManager &&
            r.classID != ClassID_GUIElement)
            ids.push_back(r.classID);
    return ids;
}

void RegisterCatalogueClasses(const std::vector<int>& classIDs)
{
    for (int classID : classIDs)
    {
        // Skipped before the check, so a list that contains the root is accepted and simply leaves
        // nothing for it.
        if (classID == ClassID_Object)
            continue;
        // Unlike RegisterByID, this also rejects negative ids, since a caller's list has no reason
        // to hold the root's base id.
        AssertMsg(classID >= 0 && classID < Object::kLargestClassID && kRegistrations[classID].leaveCallbacks != nullptr,
                  "Class id %d is not in the catalogue", classID);
        kRegistrations[classID].leaveCallbacks();
    }
}

// Registers without waiting for callbacks. There is no test for a class that is already
// registered, so callers have to know that it is not.
void RegisterCatalogueClassNow(int classID)
{
    RegisterByID(classID);
}

// False for a class that is only a stub and also for an id outside the catalogue;
// FindCatalogueClass tells the two apart.
bool IsImplementedClass(int classID)
{
    return IsImplemented(classID);
}
