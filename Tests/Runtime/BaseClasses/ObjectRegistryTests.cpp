// The class registry: registration, name lookups, the derived-from bitmap and the class passes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RuntimeFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
class ObjectRegistry : public EngineFixture
{
};

// Walks the catalogue from d up through superClassID until it meets b. The first step compares d
// itself, so a class counts as derived from itself. CatalogueDerives(114, 8) fails on 114, moves
// to its super class 8 and returns true. An id without a catalogue entry ends the loop, which is
// also how the walk stops above the root.
bool CatalogueDerives(int d, int b)
{
    for (const CatalogueClass* c = FindCatalogueClass(d); c != nullptr; c = FindCatalogueClass(c->superClassID))
        if (c->classID == b)
            return true;
    return false;
}

TEST_F(ObjectRegistry, NameLookupsAreExactAndCaseSensitive)
{
    struct Case
    {
        const char* name;
        int classID;
    } cases[] = {
        {"Transform", 4}, {"transform", -1}, {"TRANSFORM", -1}, {"Transform ", -1}, {"MonoBehaviour", 114},
        {"Object", 0}, {"GlobalGameManager", 6}, {"GUIElement", 133},
        // Has a class id but the game does not register it.
        {"Rigidbody2D", -1}, {"WheelJoint2D", -1}, {"", -1},
    };
    for (const Case& c : cases)
    {
        // The C string and std::string overloads are separate entry points, so both must give the
        // same id, and -1 for a name that is not registered.
        EXPECT_EQ(c.classID, Object::StringToClassID(c.name)) << c.name;
        EXPECT_EQ(c.classID, Object::StringToClassID(std::string(c.name))) << c.name;
    }
    EXPECT_EQ("Transform", Object::ClassIDToString(4));
    EXPECT_EQ("", Object::ClassIDToString(7));
    EXPECT_EQ("", Object::ClassIDToString(50));
    // A null record is how the registry says that an id is not registered. The tests below use the
    // same check to find the registered ids.
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(7));
}

TEST_F(ObjectRegistry, GameRegistersItsClassesAndTheirSuperClassesOnly)
{
    // Collected in ascending id order. The vector comparison below also compares order, so the
    // catalogue has to list its classes by ascending id as well.
    std::vector<int> registered;
    for (int id = 0; id < Object::kLargestClassID; ++id)
        if (Object::ClassIDToRTTI(id) != nullptr)
            registered.push_back(id);

    std::vector<int> expected;
    for (const CatalogueClass& c : GetClassCatalogue())
        if (c.registeredInGame)
            expected.push_back(c.classID);
    // Pins the size of the catalogue's list. The comparison of the two lists alone would still
    // pass if both lost the same class.
    EXPECT_EQ(78u, expected.size());
    EXPECT_EQ(expected, registered);

    for (int id : registered)
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(id);
        const CatalogueClass* c = FindCatalogueClass(id);
        EXPECT_EQ(id, rtti->classID);
        EXPECT_EQ(c->name, rtti->className);
        EXPECT_EQ(c->isAbstract, rtti->isAbstract) << c->name;
        EXPECT_GT(rtti->size, 0);
        // The base is compared as a pointer: a record must point at the very record the registry
        // returns for its super class. The root has a negative superClassID in the catalogue and a
        // null base.
        EXPECT_EQ(c->superClassID < 0 ? nullptr : Object::ClassIDToRTTI(c->superClassID), rtti->base) << c->name;
    }
}

TEST_F(ObjectRegistry, SuperClassIDs)
{
    // A result of 0 is ambiguous: it is the true super class of 18, but also the answer for the
    // root itself, for the unregistered id 7 and for the negative id -5.
    EXPECT_EQ(0, Object::GetSuperClassID(0));
    EXPECT_EQ(8, Object::GetSuperClassID(114));
    EXPECT_EQ(4, Object::GetSuperClassID(224));
    EXPECT_EQ(18, Object::GetSuperClassID(1));
    EXPECT_EQ(0, Object::GetSuperClassID(18));
    EXPECT_EQ(0, Object::GetSuperClassID(7));
    EXPECT_EQ(0, Object::GetSuperClassID(-5));
}

TEST_F(ObjectRegistry, DerivedFromBitmapMatchesTheClassChains)
{
    // The bit positions worked out below use 236 as the row length, so the test stops here if that
    // number changes.
    ASSERT_EQ(236u, Object::ms_MaxClassID);
    // MonoBehaviour derives from Behaviour: bit 114 * 236 + 8 = 26,912, word 841, bit 0.
    EXPECT_EQ(1u, Object::ms_IsDerivedFromBitMap[841] & 1u);
    // Behaviour does not derive from MonoBehaviour: bit 8 * 236 + 114 = 2,002, word 62, bit 18.
    EXPECT_EQ(0u, Object::ms_IsDerivedFromBitMap[62] & (1u << 18));

    for (int d = 0; d < Object::kLargestClassID; ++d)
    {
        const bool dRegistered = Object::ClassIDToRTTI(d) != nullptr;
        for (int b = 0; b < Object::kLargestClassID; ++b)
        {
            // Both ids must be registered. A chain that exists in the catalogue alone must not set
            // a bit, because the game leaves some catalogue classes out.
            const bool expected = dRegistered && Object::ClassIDToRTTI(b) != nullptr && CatalogueDerives(d, b);
            ASSERT_EQ(expected, Object::IsDerivedFromClassID(d, b)) << d << " from " << b;
        }
        if (dRegistered)
        {
            EXPECT_TRUE(Object::IsDerivedFromClassID(d, d));
            EXPECT_TRUE(Object::IsDerivedFromClassID(d, 0));
        }
    }
    // Ids outside the bitmap derive from nothing.
    EXPECT_FALSE(Object::IsDerivedFromClassID(-1, 0));
    // Needs a range check of its own: 4 * 236 - 1 = 943 is a valid bit position, but it belongs to
    // the pair 3 and 235.
    EXPECT_FALSE(Object::IsDerivedFromClassID(4, -1));
    EXPECT_FALSE(Object::IsDerivedFromClassID(236, 0));
}

TEST_F(ObjectRegistry, FindAllDerivedClassesIsAscendingAndCanSkipAbstractClasses)
{
    // With the last argument true the abstract classes drop out. Compared with the full list
    // below, these are 8, 53, 133 and 180.
    std::vector<int> concrete;
    Object::FindAllDerivedClasses(8, concrete, true);
    EXPECT_THAT(concrete, ElementsAre(20, 81, 82, 92, 95, 108, 111, 114, 124, 131, 132, 223, 225));

    // The -7 put in beforehand has to survive, which shows that results are appended and the
    // vector is not cleared. The class asked about, 8, is part of its own result.
    std::vector<int> all{-7};
    Object::FindAllDerivedClasses(8, all, false);
    EXPECT_THAT(all, ElementsAre(-7, 8, 20, 53, 81, 82, 92, 95, 108, 111, 114, 124, 131, 132, 133, 180, 223, 225));

    std::vector<int> unregistered;
    Object::FindAllDerivedClasses(50, unregistered, false);
    EXPECT_TRUE(unregistered.empty());
}

// ---- Registration and the class passes, without the fixture ----------------------------------------

std::vector<std::string> gCalls;

// The registry takes plain function pointers without arguments, so the class id is built into each
// function as a template parameter and ends up in the log line.
template<int ID> void InitClass() { gCalls.push_back("init " + std::to_string(ID)); }
template<int ID> void PostInitClass() { gCalls.push_back("post " + std::to_string(ID)); }
template<int ID> void CleanupClass() { gCalls.push_back("cleanup " + std::to_string(ID)); }
template<int ID> void RegisterStub()
{
    gCalls.push_back("register " + std::to_string(ID));
    RegisterCatalogueClassNow(ID);
}
// A registration that leaves the callbacks of a higher class id while the pass runs.
void RegisterAndLeaveMore()
{
    gCalls.push_back("register 20");
    RegisterCatalogueClassNow(20);
    // 225 is above 20, so the ascending pass that is running now still reaches it. The expected
    // log shows "register 225" after "register 114".
    RegisterInitializeClassCallback(225, &RegisterStub<225>, &InitClass<225>, nullptr, nullptr);
}

class ObjectRegistryPasses : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        // The log is a global shared by these tests, so entries of an earlier test would otherwise
        // show up in the next one's comparison.
        gCalls.clear();
    }
};

TEST_F(ObjectRegistryPasses, RunInAscendingClassIDOrderAndSeeCallbacksLeftDuringThePass)
{
    // Left in the order 114, 4, 20, so that an ascending log can only come from ordering by class
    // id. The null callbacks differ per class: 4 has no init, 20 no post-init and 225 no clean-up,
    // and the passes must skip them.
    RegisterInitializeClassCallback(114, &RegisterStub<114>, &InitClass<114>, &PostInitClass<114>, &CleanupClass<114>);
    RegisterInitializeClassCallback(4, &RegisterStub<4>, nullptr, &PostInitClass<4>, nullptr);
    RegisterInitializeClassCallback(20, &RegisterAndLeaveMore, &InitClass<20>, nullptr, &CleanupClass<20>);

    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Object::CleanupAllClasses();

    EXPECT_THAT(gCalls, ElementsAre("register 4", "register 20", "register 114", "register 225", "init 20", "init 114",
                                    "init 225", "post 4", "post 114", "cleanup 20", "cleanup 114"));
    // Super classes registered on the way; the callback array is gone after clean-up.
    EXPECT_NE(nullptr, Object::ClassIDToRTTI(8));
    EXPECT_NE(nullptr, Object::ClassIDToRTTI(2));
    gCalls.clear();
    Object::CallInitializeClass();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ObjectRegistryPasses, CallbacksLeftTwiceReportAndReplace)
{
    LogCapture log;
    RegisterInitializeClassCallback(20, &RegisterStub<20>, &InitClass<20>, nullptr, nullptr);
    EXPECT_EQ(0u, log.EntryCount());
    // The second call replaces the whole set of callbacks and does not merge it with the first.
    // Its init callback is null, so "init 20" must be missing from the log below.
    RegisterInitializeClassCallback(20, &RegisterStub<20>, nullptr, &PostInitClass<20>, nullptr);

    ASSERT_EQ(1u, log.EntryCount());
    const CapturedLogEntry entry = log.Entries()[0];
    EXPECT_EQ("ClassID: 20 is already registered. ClassID's have to be unique", entry.message);
    EXPECT_EQ(0x8011, entry.mode);
    EXPECT_EQ(0, entry.objectInstanceID);

    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    EXPECT_THAT(gCalls, ElementsAre("register 20", "post 20"));
    Object::CleanupAllClasses();
}

TEST_F(ObjectRegistryPasses, SecondRegistrationOfAClassIDChangesNothingAndLaterNamesWinLookups)
{
    LogCapture log;
    Object::RegisterClass();
    Object::RegisterClass(18, 0, "EditorExtension", 16, nullptr, false);
    // Id 18 is taken, so this call has no effect: the record keeps its name and size 16, and
    // "Impostor" is not entered for name lookups either.
    Object::RegisterClass(18, 0, "Impostor", 32, nullptr, true);
    EXPECT_EQ("EditorExtension", Object::ClassIDToString(18));
    EXPECT_EQ(16, Object::ClassIDToRTTI(18)->size);
    EXPECT_EQ(-1, Object::StringToClassID("Impostor"));

    // A new id with a name already in use is accepted. The name now leads to 19, while 18 still
    // reports the same name from its own record.
    Object::RegisterClass(19, 0, "EditorExtension", 16, nullptr, false);
    EXPECT_EQ(19, Object::StringToClassID("EditorExtension"));
    EXPECT_EQ("EditorExtension", Object::ClassIDToString(18));

    // A super class that is not registered leaves the record without a base.
    Object::RegisterClass(4, 2, "Transform", 16, nullptr, false);
    // Class 2 has no record at this point, so the link stays null and the super class id reads as
    // 0. A super class therefore has to be registered before the classes derived from it.
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(4)->base);
    EXPECT_EQ(0, Object::GetSuperClassID(4));
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(0)->base);
    EXPECT_EQ(0u, log.EntryCount());
}
}
