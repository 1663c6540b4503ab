// Producing objects, instance ids, the instance-id table, references and low-level destruction.

#include <climits>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/Internal/InstanceIDTable.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/PersistentManagerSeam.h"

using ::testing::ElementsAre;

namespace
{
class ObjectCreation : public EngineFixture
{
protected:
    static Object* Make(int classID, int instanceID = 0, ObjectCreationMode mode = kObjectCreateLocked)
    {
        return Object::Produce(classID, instanceID, kMemBaseObject, mode);
    }
};

TEST_F(ObjectCreation, TableStartsWith131072Buckets)
{
    EXPECT_EQ(131072u, GetInstanceIDTableBucketCount());
}

TEST_F(ObjectCreation, RunTimeIDsCountDownFromMinus12InStepsOfTwo)
{
    Object* first = Make(ClassID_Transform);
    Object* second = Make(ClassID_GameObject, 0, kObjectCreateOnLoadingThread);
    LockObjectCreation();
    Object* third = Make(ClassID_Camera, 0, kObjectCreateUnlocked);
    UnlockObjectCreation();

    EXPECT_EQ(-12, first->GetInstanceID());
    EXPECT_EQ(-14, second->GetInstanceID());
    EXPECT_EQ(-16, third->GetInstanceID());
    for (Object* obj : {first, second, third})
        EXPECT_EQ(obj, Object::IDToPointerNoThreadCheck(obj->GetInstanceID()));
    EXPECT_EQ(ClassID_Transform, first->GetClassID());
    EXPECT_EQ("Camera", third->GetClassName());
    EXPECT_EQ(ClassID_Camera, Object::IDToPointerThreadSafe(-16)->GetClassID());
}

TEST_F(ObjectCreation, DoneLoadingManagersJumpsTheCounterOnlyOnce)
{
    for (int i = 0; i < 14; ++i)
        Make(ClassID_Transform); // the counter reaches -40
    Object::DoneLoadingManagers();
    EXPECT_EQ(-10002, Make(ClassID_Transform)->GetInstanceID());
    for (int i = 0; i < 4; ++i)
        Make(ClassID_Transform); // the counter reaches -10010
    Object::DoneLoadingManagers();
    EXPECT_EQ(-10012, Make(ClassID_Transform)->GetInstanceID());
}

TEST_F(ObjectCreation, ProduceGivesNullForClassesThatCannotBeMade)
{
    struct Case
    {
        int classID;
        const char* why;
    } cases[] = {
        {ClassID_GameManager, "abstract"},
        {ClassID_NamedObject, "abstract, implemented"},
        {ClassID_Object, "root, no factory"},
        {7, "no class has the id"},
        {ClassID_Rigidbody2D, "not registered in this game"},
        {300, "beyond the class ids"},
        {-1, "negative"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(nullptr, Make(c.classID)) << c.why;
        EXPECT_EQ(nullptr, Make(c.classID, 5000)) << c.why;
    }
    EXPECT_EQ(0, Object::FindAllDerivedObjects(ClassID_Object, nullptr, false));
}

TEST_F(ObjectCreation, ObjectsWithAGivenIDEnterTheTableByMode)
{
    Object* locked = Make(ClassID_Transform, 5002, kObjectCreateLocked);
    LockObjectCreation();
    Object* unlocked = Make(ClassID_Transform, 5004, kObjectCreateUnlocked);
    UnlockObjectCreation();
    Object* loading = Make(ClassID_Transform, 5000, kObjectCreateOnLoadingThread);

    EXPECT_EQ(locked, Object::IDToPointerNoThreadCheck(5002));
    EXPECT_EQ(unlocked, Object::IDToPointerNoThreadCheck(5004));
    EXPECT_EQ(5000, loading->GetInstanceID());
    EXPECT_EQ(ClassID_Transform, loading->GetClassID());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(5000));
    EXPECT_EQ(2, Object::FindAllDerivedObjects(ClassID_Transform, nullptr, false));

    Object::RegisterInstanceID(loading);
    EXPECT_EQ(loading, Object::IDToPointerNoThreadCheck(5000));

    // An id already present keeps the object first entered under it.
    Object* duplicate = Make(ClassID_Camera, 5002, kObjectCreateLocked);
    EXPECT_EQ(locked, Object::IDToPointerNoThreadCheck(5002));
    delete_object_internal_step2(duplicate);
}

TEST_F(ObjectCreation, FlagWordFields)
{
    Object* obj = Object::Produce(ClassID_Camera, 0, kMemTexture, kObjectCreateLocked);
    EXPECT_EQ(kMemTexture, obj->GetMemoryLabel());
    EXPECT_EQ(0, obj->GetHideFlags());
    EXPECT_FALSE(obj->IsPersistent());
    EXPECT_FALSE(obj->GetTemporaryFlag());
    EXPECT_FALSE(obj->HasAllocationHeader());

    obj->SetHideFlags(0x1D); // only the low four bits are kept
    obj->SetIsPersistent(true);
    obj->SetTemporaryFlag(true);
    EXPECT_EQ(Object::kHideAndDontSave, obj->GetHideFlags());
    EXPECT_TRUE(obj->IsDontSave());
    EXPECT_TRUE(obj->IsPersistent());
    EXPECT_TRUE(obj->GetTemporaryFlag());
    EXPECT_EQ(kMemTexture, obj->GetMemoryLabel());
    EXPECT_EQ(ClassID_Camera, obj->GetClassID());

    obj->SetHideFlags(0);
    obj->SetIsPersistent(false);
    obj->SetTemporaryFlag(false);
    EXPECT_EQ(0, obj->GetHideFlags());
    EXPECT_FALSE(obj->IsPersistent());
    EXPECT_FALSE(obj->GetTemporaryFlag());
    EXPECT_EQ(ClassID_Camera, obj->GetClassID());
    EXPECT_TRUE(obj->IsDerivedFrom(ClassID_Behaviour));
    EXPECT_FALSE(obj->IsDerivedFrom(ClassID_Transform));
}

TEST_F(ObjectCreation, FindingObjectsByClass)
{
    Object* camera = Make(ClassID_Camera);
    Object* transform = Make(ClassID_Transform);
    Object* light = Make(ClassID_Light);
    Object* rect = Make(ClassID_RectTransform, 6000);
    Object* loading = Make(ClassID_Transform, 6002, kObjectCreateOnLoadingThread); // not in the table yet

    std::vector<int> ids;
    EXPECT_EQ(2, Object::FindAllDerivedObjects(ClassID_Behaviour, &ids, true));
    EXPECT_THAT(ids, ElementsAre(light->GetInstanceID(), camera->GetInstanceID()));

    std::vector<Object*> objects;
    EXPECT_EQ(2, Object::FindObjectsOfType(ClassID_Transform, &objects, true));
    EXPECT_THAT(objects, ElementsAre(transform, rect));

    EXPECT_EQ(4, Object::FindAllDerivedObjects(ClassID_Component, nullptr, true));
    EXPECT_EQ(0, Object::FindObjectsOfType(ClassID_GameObject, &objects, true));
    EXPECT_EQ(2u, objects.size());

    int check[] = {camera->GetInstanceID(), 6000, 6002, 0, 777};
    Object::CheckInstanceIDsLoaded(check, 5);
    EXPECT_THAT(check, ElementsAre(0, 0, 6002, 0, 777));
    delete_object_internal_step2(loading);
}

// ---- References ------------------------------------------------------------------------------------

TEST_F(ObjectCreation, PPtrToDeadOrRunTimeIDsNeverAsksThePersistentManager)
{
    PersistentManagerSeam& pm = GetPersistentManagerSeam();
    Object* obj = Make(ClassID_Transform);
    const int id = obj->GetInstanceID();
    PPtr<Object> ref(id);
    EXPECT_EQ(obj, static_cast<Object*>(ref));
    EXPECT_EQ(ClassID_Transform, ref->GetClassID());

    DestroySingleObject(obj);
    EXPECT_EQ(nullptr, static_cast<Object*>(ref));
    EXPECT_EQ(nullptr, ref.operator->());
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>()));
    EXPECT_EQ(nullptr, PPtr<Object>(0).operator->());
    EXPECT_EQ(0, pm.readObjectCalls.load());

    // A file id that is not loaded is asked for, once per dereference.
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>(4000)));
    EXPECT_EQ(1, pm.readObjectCalls.load());
    Object* loaded = nullptr;
    pm.readObject = [&](int instanceID) {
        loaded = Make(ClassID_Camera, instanceID);
        return loaded;
    };
    Object* got = PPtr<Object>(4000);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(loaded, got);
    // Loaded objects are in the table: no further request.
    EXPECT_EQ(loaded, static_cast<Object*>(PPtr<Object>(4000)));
    EXPECT_EQ(2, pm.readObjectCalls.load());
}

TEST_F(ObjectCreation, ImmediatePtrKeepsTheRawIDUntilFirstUse)
{
    PersistentManagerSeam& pm = GetPersistentManagerSeam();
    pm.readObject = [](int instanceID) { return Object::Produce(ClassID_Camera, instanceID, kMemBaseObject, kObjectCreateLocked); };

    ImmediatePtr<Object> ref;
    ref.AssignInstanceID(5000);
    EXPECT_EQ(5001, ref.GetRawWord());
    EXPECT_FALSE(ref.IsResolved());
    EXPECT_EQ(5000, ref.GetInstanceID());
    EXPECT_EQ(0, pm.readObjectCalls.load());

    Object* obj = ref;
    ASSERT_NE(nullptr, obj);
    EXPECT_TRUE(ref.IsResolved());
    EXPECT_EQ(reinterpret_cast<intptr_t>(obj), ref.GetRawWord());
    EXPECT_EQ(5000, ref.GetInstanceID());
    EXPECT_EQ(1, pm.readObjectCalls.load());
    EXPECT_EQ(obj, ref.operator->());
    EXPECT_EQ(1, pm.readObjectCalls.load());
}

TEST_F(ObjectCreation, NegativeIDsSurviveThePointerWord)
{
    PersistentManagerSeam& pm = GetPersistentManagerSeam();
    Object* live = Make(ClassID_Transform);
    LockObjectCreation();
    Object* lowest = Object::Produce(ClassID_Transform, INT_MIN, kMemBaseObject, kObjectCreateUnlocked);
    UnlockObjectCreation();

    struct Case
    {
        int instanceID;
        Object* expected;
    } cases[] = {
        {live->GetInstanceID(), live}, {INT_MIN, lowest}, {-10002, nullptr}, {-2147483646, nullptr},
        {2147483646, nullptr},
    };
    for (const Case& c : cases)
    {
        ImmediatePtr<Object> ref;
        ref.AssignInstanceID(c.instanceID);
        EXPECT_EQ(intptr_t(c.instanceID) | 1, ref.GetRawWord()) << c.instanceID;
        EXPECT_EQ(c.instanceID < 0, ref.GetRawWord() < 0) << c.instanceID;
        EXPECT_EQ(c.instanceID, ref.GetInstanceID()) << c.instanceID;
        EXPECT_EQ(c.expected, static_cast<Object*>(ref)) << c.instanceID;
        // A missing object leaves the field null for good.
        EXPECT_TRUE(ref.IsResolved());
        EXPECT_EQ(c.expected == nullptr ? 0 : c.instanceID, ref.GetInstanceID());
    }
    EXPECT_EQ(1, pm.readObjectCalls.load()); // only the positive id
}

TEST_F(ObjectCreation, AvailabilityAndThreadSafeLookup)
{
    PersistentManagerSeam& pm = GetPersistentManagerSeam();
    Object* obj = Make(ClassID_Transform);
    const int id = obj->GetInstanceID();
    pm.isObjectAvailable = [](int instanceID) { return instanceID == 7000; };

    EXPECT_TRUE(IsObjectAvailable(id));
    EXPECT_TRUE(IsObjectAvailable(7000));
    EXPECT_FALSE(IsObjectAvailable(7002));
    EXPECT_EQ(2, pm.isObjectAvailableCalls.load());

    // On the main thread the lookup is a reference dereference.
    EXPECT_EQ(obj, InstanceIDToObjectThreadSafe(id));
    EXPECT_EQ(nullptr, InstanceIDToObjectThreadSafe(7000));
    EXPECT_EQ(1, pm.readObjectCalls.load());

    // Elsewhere: the table under the lock, then the threaded read.
    Object* found = nullptr;
    Object* missing = reinterpret_cast<Object*>(1);
    std::thread worker([&] {
        found = InstanceIDToObjectThreadSafe(id);
        missing = InstanceIDToObjectThreadSafe(7000);
    });
    worker.join();
    EXPECT_EQ(obj, found);
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ(1, pm.readObjectThreadedCalls.load());
    EXPECT_EQ(1, pm.readObjectCalls.load());

    DestroySingleObject(obj);
    EXPECT_FALSE(IsObjectAvailable(id));
}

TEST_F(ObjectCreation, ConcurrentProduceAndLookupKeepIDsUnique)
{
    const int kThreads = 4;
    const int kPerThread = 500;
    std::vector<std::vector<Object*> > made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                Object* obj = Object::Produce(ClassID_Transform, 0, kMemBaseObject, kObjectCreateLocked);
                made[t].push_back(obj);
                EXPECT_EQ(obj, Object::IDToPointerThreadSafe(obj->GetInstanceID()));
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    std::vector<int> ids;
    EXPECT_EQ(kThreads * kPerThread, Object::FindAllDerivedObjects(ClassID_Transform, &ids, true));
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
    EXPECT_EQ(-12 - 2 * (kThreads * kPerThread - 1), ids.front());
    EXPECT_EQ(-12, ids.back());
}

// ---- Destruction -----------------------------------------------------------------------------------

struct DestroyWitness
{
    Object* object;
    int instanceID;
    std::vector<std::string>* calls;
    const char* name;
};

void RecordDestroy(void* userData, void* sender, int eventCode)
{
    DestroyWitness* w = static_cast<DestroyWitness*>(userData);
    // The object is still in the table while the callbacks run.
    const bool inTable = Object::IDToPointerNoThreadCheck(w->instanceID) == sender;
    w->calls->push_back(std::string(w->name) + " " + std::to_string(eventCode) + (inTable ? " in table" : " gone"));
    if (std::string(w->name) == "first")
        static_cast<Object*>(sender)->AddEvent(&RecordDestroy, w); // added during code 2: discarded
}

TEST_F(ObjectCreation, DestructionRunsEventsBeforeTheIDLeavesTheTableAndReturnsTheEntries)
{
    std::vector<std::string> calls;
    Object* obj = Make(ClassID_Camera);
    const int id = obj->GetInstanceID();
    DestroyWitness first{obj, id, &calls, "first"};
    DestroyWitness second{obj, id, &calls, "second"};
    obj->AddEvent(&RecordDestroy, &first);
    obj->AddEvent(&RecordDestroy, &second);
    EXPECT_EQ(2, GetEventManager().GetEntryCountInUse());

    DestroySingleObject(obj);
    EXPECT_THAT(calls, ElementsAre("second 2 in table", "first 2 in table"));
    EXPECT_EQ(0, GetEventManager().GetEntryCountInUse());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    EXPECT_FALSE(IsObjectAvailable(id));
    EXPECT_EQ(0, GetPersistentManagerSeam().makeObjectUnpersistentCalls.load());
}

TEST_F(ObjectCreation, PersistentObjectsLeaveTheirFileFirst)
{
    Object* obj = Make(ClassID_Transform, 8000);
    obj->SetIsPersistent(true);
    DestroySingleObject(obj);
    DestroySingleObject(nullptr);
    const PersistentManagerSeam& pm = GetPersistentManagerSeam();
    ASSERT_EQ(1u, pm.unpersisted.size());
    EXPECT_EQ(std::make_pair(8000, 1), pm.unpersisted[0]);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(8000));
}

TEST_F(ObjectCreation, BatchStepsSplitDestruction)
{
    Object* a = Make(ClassID_Transform);
    Object* b = Make(ClassID_Transform);
    const int idA = a->GetInstanceID();
    const int idB = b->GetInstanceID();
    LockObjectCreation();
    delete_object_internal_step1(a);
    delete_object_internal_step1(b);
    EXPECT_EQ(0, a->GetInstanceID());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(idA));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(idB));
    delete_object_internal_step2(a);
    delete_object_internal_step2(b);
    UnlockObjectCreation();
    EXPECT_EQ(0, Object::FindAllDerivedObjects(ClassID_Object, nullptr, false));
}

TEST_F(ObjectCreation, ImmediateDestructionSwitch)
{
    EXPECT_FALSE(GetDisableImmediateDestruction());
    SetDisableImmediateDestruction(true);
    EXPECT_TRUE(GetDisableImmediateDestruction());
    SetDisableImmediateDestruction(false);
    EXPECT_FALSE(GetDisableImmediateDestruction());
}
}
