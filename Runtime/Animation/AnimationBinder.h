#pragma once
// Connects the curves of legacy clips to the properties they animate: the identity of an animated
// property (CurveID), the lookup from identities to bound-curve indices, the resolution of an
// identity below a root transform to a target of one of a fixed set of kinds, and the writing of
// float values into targets that are not transform fields. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

class MonoScript;
class Object;
class Transform;
class TypeTree;

struct CurveID
{
    const char* path;
    int classID;
    const char* attribute;
    MonoScript* script;
    uint32_t hash;

    CurveID() : path(""), classID(-1), attribute(""), script(nullptr), hash(0) {}
    CurveID(const char* p, int c, const char* a, MonoScript* s, uint32_t h)
        : path(p), classID(c), attribute(a), script(s), hash(h)
    {
    }
    // ELF hashes of path and attribute over signed bytes, combined with 4; never below 2.
    void CalculateHash();
};
bool operator==(const CurveID& lhs, const CurveID& rhs);

// Target kinds, in the low four bits of BoundCurveDeprecated::targetType.
enum BindType
{
    kBindNone = 0,
    kBindLocalPosition = 1,
    kBindLocalRotation = 2,
    kBindLocalScale = 3,
    kBindFloat = 5,
    kBindBool = 6,
    kBindBlendShape = 7,
    kBindGameObjectActive = 8,
    kBindMaterialReference = 9,
    kBindSpriteReference = 10,
    kBindMaterialFloat = 11,
    kBindMaterialVectorComponent = 12,
    kBindMaterialTextureST = 13,
    kBindTypeMask = 0xF
};

struct BoundCurveDeprecated
{
    int targetInstanceID = 0;
    void* targetPtr = nullptr;
    uint32_t targetType = 0;
    uint32_t mask = 0;
    Object* targetObject = nullptr;

    int GetKind() const { return int(targetType & kBindTypeMask); }
};

// The lookup lives for one rebinding of a component.
class CurveIDLookup;
struct CurveIDLookupDeleter
{
    void operator()(CurveIDLookup* lookup) const;
};
typedef std::unique_ptr<CurveIDLookup, CurveIDLookupDeleter> CurveIDLookupPtr;

class AnimationBinder
{
public:
    typedef dynamic_array<BoundCurveDeprecated> BoundCurves;

    static void StaticInitialize();
    static void StaticDestroy();

    static CurveIDLookupPtr InitCurveIDLookup();
    // The identity's index, a new one (the number of entries before) when it was not there.
    static unsigned InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& curveID);
    // -1 when absent.
    static int FindCurveIDInLookup(const CurveIDLookup& lookup, const CurveID& curveID);
    static size_t LookupSize(const CurveIDLookup& lookup);

    void BindCurves(const CurveIDLookup& lookup, Transform& root, BoundCurves& bound,
                    std::vector<Transform*>& roots, int& transformChangeMask);
    static void RemoveUnboundCurves(CurveIDLookup& lookup, BoundCurves& bound);
    bool CalculateTargetPtr(int classID, Object* targetObject, const char* attribute, void** targetPtr, int* targetType);
    static bool SetFloatValue(const BoundCurveDeprecated& bind, float value);

    ~AnimationBinder();

private:
    std::map<int, TypeTree*> m_TypeTreeCache;
};

AnimationBinder& GetAnimationBinder();

void ClearTransformTemporaryFlag(Transform& transform);
void CalculateTransformRoots(Transform& root, std::vector<Transform*>& roots);
