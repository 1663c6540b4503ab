/*
 * Answers which classes a component needs, excludes or may repeat, from tables of class names
 * turned into class ids. StaticInitialize allocates three empty tables, and the first query fills
 * them through InitComponentRequirements, so the class registry must be complete by then.
 * EnterPair spreads a requirement or conflict over the derived classes while filling, which leaves
 * a query with a single map lookup. The filled flag and the tables live and die together:
 * StaticDestroy frees the tables and clears the flag.
 */
#include "Runtime/Misc/ComponentRequirement.h"

#include <algorithm>
#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Inserting into a std::map leaves its other elements in place, so a set returned for one class
// stays valid while sets for further classes are created.
typedef std::map<int, ComponentClassIDSet, std::less<int>,
                 stl_allocator<std::pair<const int, ComponentClassIDSet>, kMemResourceId> >
    ClassIDToSet;

// Null until StaticInitialize has run; the queries dereference these pointers without a test.
ClassIDToSet* gRequiredComponents = nullptr;
ClassIDToSet* gConflictingComponents = nullptr;
ComponentClassIDSet* gAllowMultipleInclusion = nullptr;
bool gRequirementsFilled = false;

RegisterRuntimeInitializeAndCleanup gComponentRequirementsInitialize(ComponentRequirements::StaticInitialize,
                                                                     ComponentRequirements::StaticDestroy, 0);

// One row: klass, and the classes derived from it, get other entered in their set. The relation
// runs one way only.
struct ClassPair
{
    const char* klass;
    const char* other;
};

// The rows in the order they are entered; the result does not depend on it.
const ClassPair kFirstRequirements[] = {
    {"Renderer", "Transform"}, {"MeshFilter", "Transform"}, {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"}, {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"}, {"ParticleSystemRenderer", "Transform"}, {"Camera", "Transform"},
    {"Light", "Transform"}, {"SpriteRenderer", "Transform"},
};
const ClassPair kRendererConflicts[] = {
    {"MeshFilter", "SpriteRenderer"}, {"MeshRenderer", "SpriteRenderer"},
};
const char* const k3DPhysicsClasses[] = {"Rigidbody", "Collider", "Joint", "ConstantForce"};
const char* const k2DPhysicsClasses[] = {"Rigidbody2D", "Collider2D", "Joint2D"};
// Joint2D itself is not listed: the allowance is not inherited, so a joint class without a row
// here or in the last list may appear once only.
const char* const k2DJointsAllowingMultiple[] = {
    "SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "SliderJoint2D", "WheelJoint2D",
};
const ClassPair kRemainingRequirements[] = {
    {"GUIElement", "Transform"}, {"AudioSource", "Transform"}, {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"}, {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"}, {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"}, {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"}, {"TextMesh", "Transform"}, {"TextMesh", "MeshRenderer"},
    {"Collider", "Transform"}, {"Joint", "Rigidbody"}, {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"}, {"GUILayer", "Camera"}, {"Halo", "Transform"}, {"Canvas", "RectTransform"},
    {"Cloth", "Transform"}, {"ClothRenderer", "InteractiveCloth"}, {"SkinnedCloth", "SkinnedMeshRenderer"},
};
const char* const kLastAllowingMultiple[] = {
    "HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint", "SpringJoint", "AudioSource",
    "OffMeshLink", "Skybox", "MonoBehaviour", "NetworkView", "BoxCollider", "SphereCollider",
    "CapsuleCollider", "MeshCollider", "CircleCollider2D", "BoxCollider2D", "EdgeCollider2D",
    "PolygonCollider2D",
};

// Keeps the set ascending and free of duplicates, which the binary search over the allowances
// relies on. With {4, 20}, 8 goes in before 20, and a second 20 is found and left out.
void InsertSorted(ComponentClassIDSet& set, int classID)
{
    ComponentClassIDSet::iterator i = std::lower_bound(set.begin(), set.end(), classID);
    if (i == set.end() || *i != classID)
        set.insert(i, classID);
}

// Enters B for A and for every registered class derived from A (abstract ones included).
void EnterPair(ClassIDToSet& table, const char* a, const char* b)
{
    const int classA = Object::StringToClassID(a);
    const int classB = Object::StringToClassID(b);
    // A row naming an unregistered class is dropped without a message, so the tables can name
    // classes of modules that are not present.
    if (classA == -1 || classB == -1)
        return;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(classA, derived, false);
    for (int classID : derived)
        InsertSorted(table[classID], classB);
}

void EnterRequirements(const ClassPair* pairs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        EnterPair(*gRequiredComponents, pairs[i].klass, pairs[i].other);
}

// Enters the full cross product in one direction: the four 3D classes against the three 2D ones
// make 12 pairs, which leave the 2D classes' own sets untouched.
void EnterConflicts(const char* const* classes, size_t classCount, const char* const* others, size_t otherCount)
{
    for (size_t i = 0; i < classCount; ++i)
        for (size_t j = 0; j < otherCount; ++j)
            EnterPair(*gConflictingComponents, classes[i], others[j]);
}

// An unregistered name enters -1, which matches no class.
void EnterAllowMultiple(const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        InsertSorted(*gAllowMultipleInclusion, Object::StringToClassID(names[i]));
}

// Takes the array by reference, so passing a plain pointer fails to compile instead of giving a
// wrong count.
template<class T, size_t N> constexpr size_t CountOf(T (&)[N]) { return N; }
}

void ComponentRequirements::StaticInitialize()
{
    gRequiredComponents = QUARN_NEW(ClassIDToSet, kMemResource);
    gConflictingComponents = QUARN_NEW(ClassIDToSet, kMemResource);
    gAllowMultipleInclusion = QUARN_NEW(ComponentClassIDSet, kMemResource);
}

void ComponentRequirements::StaticDestroy()
{
    QUARN_DELETE(gAllowMultipleInclusion, kMemResource);
    QUARN_DELETE(gConflictingComponents, kMemResource);
    QUARN_DELETE(gRequiredComponents, kMemResource);
    // Fresh tables after a new run-time initialisation are filled again.
    gRequirementsFilled = false;
}

void InitComponentRequirements()
{
    if (gRequirementsFilled)
        return;
    // Names are resolved once per StaticInitialize: a class registered after this point stays out
    // of the tables until they are destroyed and built anew.
    gRequirementsFilled = true;

    gRequiredComponents->clear();
    gConflictingComponents->clear();
    gAllowMultipleInclusion->clear();

    EnterRequirements(kFirstRequirements, CountOf(kFirstRequirements));
    for (const ClassPair& pair : kRendererConflicts)
    {
        // A query looks only in the set of the class being added, so both directions are entered.
        // Otherwise a SpriteRenderer would be refused beside a MeshFilter, but not the reverse, or
        // the other way round.
        EnterPair(*gConflictingComponents, pair.klass, pair.other);
        EnterPair(*gConflictingComponents, pair.other, pair.klass);
    }
    EnterPair(*gRequiredComponents, "Rigidbody", "Transform");
    // The 3D half of the physics conflicts; the mirrored call further down gives the 2D classes
    // theirs.
    EnterConflicts(k3DPhysicsClasses, CountOf(k3DPhysicsClasses), k2DPhysicsClasses, CountOf(k2DPhysicsClasses));
    for (const char* klass : k2DPhysicsClasses)
        EnterPair(*gRequiredComponents, klass, "Transform");
    EnterAllowMultiple(k2DJointsAllowingMultiple, CountOf(k2DJointsAllowingMultiple));
    EnterPair(*gRequiredComponents, "Joint2D", "Rigidbody2D");
    EnterConflicts(k2DPhysicsClasses, CountOf(k2DPhysicsClasses), k3DPhysicsClasses, CountOf(k3DPhysicsClasses));
    EnterRequirements(kRemainingRequirements, CountOf(kRemainingRequirements));
    EnterAllowMultiple(kLastAllowingMultiple, CountOf(kLastAllowingMultiple));
}

const ComponentClassIDSet& FindRequiredComponentsForComponent(int classID)
{
    InitComponentRequirements();
    // The index operator makes an empty set for a class without one, so the caller can loop over
    // the result without a test for a missing row.
    return (*gRequiredComponents)[classID];
}

const ComponentClassIDSet& FindConflictingComponents(int classID)
{
    InitComponentRequirements();
    return (*gConflictingComponents)[classID];
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    InitComponentRequirements();
    // Matches the exact id only, so a class derived from a listed one needs its own row.
    return std::binary_search(gAllowMultipleInclusion->begin(), gAllowMultipleInclusion->end(), classID);
}
