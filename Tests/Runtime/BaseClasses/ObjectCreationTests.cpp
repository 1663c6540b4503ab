// Producing objects, instance ids, the instance-id table, references and low-level destruction.

#include <climits>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/Internal/InstanceIDTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineFixture.h"
#include "Runtime/Serialize/Internal/Remapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"

using ::testing::ElementsAre;

namespace
{
class ObjectCreation : public EngineFixture
{
protected:
    // The game's classes without the Renderer entry: its post-initialise hook makes the identity
    // transform's objects, and these tests count ids and objects from an empty table. (Renderer is
    // still registered as the super class of the renderer classes.)
    EngineBootstrapOptions Options() const override
    {
        // Filters the default class list instead of naming classes, so classes added to the game
        // reach these tests too.
        EngineBootstrapOptions options;
        for (int classID : GameClassIDs())
            if (classID != ClassID_Renderer)
                options.classIDs.push_back(classID);
        return options;
    }

    // Instance id 0 asks for the next free run-time id; any other value is used as given. The mode
    // decides who takes the creation lock and when the object enters the table.
    static Object* Make(int classID, int instanceID = 0, ObjectCreationMode mode = kObjectCreateLocked)
    {
        return Object::Produce(classID, instanceID, kMemBaseObject, mode);
    }
};

// A data folder holding "stored.assets", Cameras at path ids 1 and 2, written with the engine's
// writer. Loading them is what the persistent manager does when it is asked for an object.
class StoredCamera
{
public:
    // Makes two cameras, writes them and destroys them, so that afterwards they exist only in the
    // file. They use up run-time ids, which is why tests with this helper read ids from the
    // objects instead of assuming -12.
    StoredCamera()
    {
        Object* first = Object::Produce(ClassID_Camera, 0, kMemBaseObject, kObjectCreateLocked);
        Object* second = Object::Produce(ClassID_Camera, 0, kMemBaseObject, kObjectCreateLocked);
        SerializedFileWriter writer;
        const int file = writer.AddFile("stored.assets");
        // The order of adding gives the path ids: the first camera gets 1 and the second 2.
        writer.AddObject(file, *first);
        writer.AddObject(file, *second);
        EXPECT_TRUE(writer.WriteFiles(m_Folder.Path()));
        DestroySingleObject(first);
        DestroySingleObject(second);
        // The tests name the file by its relative path, so the folder has to be the current
        // directory.
        File::SetCurrentDirectory(m_Folder.Path());
    }
    // The destructor body runs before the members are destroyed, so the current directory is reset
    // before the temporary folder goes.
    ~StoredCamera() { File::SetCurrentDirectory(std::string()); }

    // The first camera's instance id, handed out on first request.
    int ID() const { return GetPersistentManager().GetInstanceIDFromPathAndFileID("stored.assets", 1); }
    // Makes the manager answer another id with the second camera.
    void Bind(int instanceID) const
    {
        // Finds where the second camera is stored by way of its own instance id, then maps the
        // given id to the same place. From then on two ids lead to one stored object.
        SerializedObjectIdentifier identifier;
        GetPersistentManager().InstanceIDToSerializedObjectIdentifier(
            GetPersistentManager().GetInstanceIDFromPathAndFileID("stored.assets", 2), identifier);
        GetPersistentManager().GetRemapper().SetupRemapping(instanceID, identifier);
    }

private:
    TempFolder m_Folder;
};

TEST_F(ObjectCreation, TableStartsWith131072Buckets)
{
    // That is 2 to the power of 17.
    EXPECT_EQ(131072u, GetInstanceIDTableBucketCount());
}

TEST_F(ObjectCreation, RunTimeIDsCountDownFromMinus12InStepsOfTwo)
{
    Object* first = Make(ClassID_Transform);
    Object* second = Make(ClassID_GameObject, 0, kObjectCreateOnLoadingThread);
    // The unlocked mode takes no lock itself, so the caller must hold it around the call.
    LockObjectCreation();
    Object* third = Make(ClassID_Camera, 0, kObjectCreateUnlocked);
    UnlockObjectCreation();

    EXPECT_EQ(-12, first->GetInstanceID());
    EXPECT_EQ(-14, second->GetInstanceID());
    EXPECT_EQ(-16, third->GetInstanceID());
    // All three are in the table, including the one made in loading-thread mode: with a generated
    // id it is entered at once, unlike one with a given id.
    for (Object* obj : {first, second, third})
        EXPECT_EQ(obj, Object::IDToPointerNoThreadCheck(obj->GetInstanceID()));
    EXPECT_EQ(ClassID_Transform, first->GetClassID());
    EXPECT_EQ("Camera", third->GetClassName());
    EXPECT_EQ(ClassID_Camera, Object::IDToPointerThreadSafe(-16)->GetClassID());
}

TEST_F(ObjectCreation, DoneLoadingManagersJumpsTheCounterOnlyOnce)
{
    // These take the ids -12 to -38. The next would be -40, but the call below moves it to -10002.
    for (int i = 0; i < 14; ++i)
        Make(ClassID_Transform); // the counter reaches -40
    Object::DoneLoadingManagers();
    EXPECT_EQ(-10002, Make(ClassID_Transform)->GetInstanceID());
    // With the one above, five objects now hold -10002 to -10010.
    for (int i = 0; i < 4; ++i)
        Make(ClassID_Transform); // the counter reaches -10010
    // The counter is already beyond the jump, so this call must leave it alone; setting it back to
    // -10002 would hand out ids that are in use.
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
        // A given id takes another path than a generated one, so each class is tried both ways.
        EXPECT_EQ(nullptr, Make(c.classID, 5000)) << c.why;
    }
    // Every class derives from Object, so a result of 0 shows that no failed attempt left an entry
    // behind.
    EXPECT_EQ(0, Object::FindAllDerivedObjects(ClassID_Object, nullptr, false));
}

TEST_F(ObjectCreation, ObjectsWithAGivenIDEnterTheTableByMode)
{
    Object* locked = Make(ClassID_Transform, 5002, kObjectCreateLocked);
    LockObjectCreation();
    Object* unlocked = Make(ClassID_Transform, 5004, kObjectCreateUnlocked);
    UnlockObjectCreation();
    // With a given id, the loading-thread mode returns a usable object that lookups cannot find
    // until it is registered. That is why the search for transforms counts two and not three.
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
    // The duplicate never entered the table, so it is freed by the second step alone; taking an id
    // out of the table is the work of the first step, and 5002 belongs to the other object.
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

    // 0x1D is 11101 in binary. The low four bits, 1101, are kept, and the fifth must not spill
    // into another field of the same word.
    obj->SetHideFlags(0x1D); // only the low four bits are kept
    obj->SetIsPersistent(true);
    obj->SetTemporaryFlag(true);
    EXPECT_EQ(Object::kHideAndDontSave, obj->GetHideFlags());
    EXPECT_TRUE(obj->IsDontSave());
    EXPECT_TRUE(obj->IsPersistent());
    EXPECT_TRUE(obj->GetTemporaryFlag());
    // Label and class share the word with the flags, so they are read again after each round of
    // writes.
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
    // The generated ids are -12, -14 and -16 in this order; the given ids 6000 and 6002 sort after
    // them.
    Object* camera = Make(ClassID_Camera);
    Object* transform = Make(ClassID_Transform);
    Object* light = Make(ClassID_Light);
    Object* rect = Make(ClassID_RectTransform, 6000);
    Object* loading = Make(ClassID_Transform, 6002, kObjectCreateOnLoadingThread); // not in the table yet

    std::vector<int> ids;
    // The last argument asks for ascending ids, so the light at -16 comes before the camera at
    // -12, although it was made later.
    EXPECT_EQ(2, Object::FindAllDerivedObjects(ClassID_Behaviour, &ids, true));
    EXPECT_THAT(ids, ElementsAre(light->GetInstanceID(), camera->GetInstanceID()));

    std::vector<Object*> objects;
    // Derived classes are included, so the RectTransform is found as well.
    EXPECT_EQ(2, Object::FindObjectsOfType(ClassID_Transform, &objects, true));
    EXPECT_THAT(objects, ElementsAre(transform, rect));

    EXPECT_EQ(4, Object::FindAllDerivedObjects(ClassID_Component, nullptr, true));
    // A search that finds nothing leaves the vector as it was: the two objects from the search
    // above are still there.
    EXPECT_EQ(0, Object::FindObjectsOfType(ClassID_GameObject, &objects, true));
    EXPECT_EQ(2u, objects.size());

    // Ids found in the table are set to 0 and the others are left, so what remains is what still
    // has to be loaded. 6002 remains because its object has not been registered.
    int check[] = {camera->GetInstanceID(), 6000, 6002, 0, 777};
    Object::CheckInstanceIDsLoaded(check, 5);
    EXPECT_THAT(check, ElementsAre(0, 0, 6002, 0, 777));
    delete_object_internal_step2(loading);
}

// ---- References ------------------------------------------------------------------------------------

TEST_F(ObjectCreation, PPtrToDeadOrRunTimeIDsNeverAsksThePersistentManager)
{
    StoredCamera stored;
    Object* obj = Make(ClassID_Transform);
    const int id = obj->GetInstanceID();
    PPtr<Object> ref(id);
    EXPECT_EQ(obj, static_cast<Object*>(ref));
    EXPECT_EQ(ClassID_Transform, ref->GetClassID());

    // Asked for the dead id, the manager would load the stored camera.
    DestroySingleObject(obj);
    // Bound only after the destruction, so the dead id now has something to load and a null result
    // means that the manager was not asked.
    stored.Bind(id);
    EXPECT_EQ(nullptr, static_cast<Object*>(ref));
    EXPECT_EQ(nullptr, ref.operator->());
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>()));
    EXPECT_EQ(nullptr, PPtr<Object>(0).operator->());
    // Proves that the binding works. Without this the null results above could come from an id the
    // manager does not know.
    Object* direct = GetPersistentManager().ReadObject(id);
    ASSERT_NE(nullptr, direct);
    EXPECT_EQ(ClassID_Camera, direct->GetClassID());

    // A stored id that is not loaded is read; once loaded it is found in the table.
    const int storedID = stored.ID();
    // Stored ids are positive while run-time ids count down from -12, so the sign separates the
    // two kinds.
    EXPECT_GT(storedID, 0);
    Object* got = PPtr<Object>(storedID);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(ClassID_Camera, got->GetClassID());
    EXPECT_EQ(got, Object::IDToPointerNoThreadCheck(storedID));
    // A second reference to the id gives the same object and does not load another copy.
    EXPECT_EQ(got, static_cast<Object*>(PPtr<Object>(storedID)));
}

TEST_F(ObjectCreation, ImmediatePtrKeepsTheRawIDUntilFirstUse)
{
    StoredCamera stored;
    const int storedID = stored.ID();

    ImmediatePtr<Object> ref;
    ref.AssignInstanceID(storedID);
    // The stored id is even, so the low bit is free to mark an unresolved reference: the word is
    // the id plus one.
    EXPECT_EQ(storedID + 1, ref.GetRawWord());
    EXPECT_FALSE(ref.IsResolved());
    EXPECT_EQ(storedID, ref.GetInstanceID());
    // Assigning the id loads nothing; the conversion below is the first use.
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(storedID));

    Object* obj = ref;
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(ClassID_Camera, obj->GetClassID());
    EXPECT_TRUE(ref.IsResolved());
    // Resolving overwrites the word with the pointer itself. From here the id is read from the
    // object and no longer from the word.
    EXPECT_EQ(reinterpret_cast<intptr_t>(obj), ref.GetRawWord());
    EXPECT_EQ(storedID, ref.GetInstanceID());
    EXPECT_EQ(obj, ref.operator->());
}

// Ids in references come from files: a typed reference hands out only an object of its class or
// of a class derived from it, whatever class the id belongs to.
TEST_F(ObjectCreation, TypedReferencesHandOutOnlyObjectsOfTheirClass)
{
    Object* transform = Make(ClassID_Transform);
    Object* gameObject = Make(ClassID_GameObject);
    const int t = transform->GetInstanceID(), g = gameObject->GetInstanceID();
    // Each reference is converted while the table is built, and the result is stored as a plain
    // Object pointer so that all types fit one list.
    const struct
    {
        const char* name;
        Object* handedOut;
        Object* expected;
    } cases[] = {
        {"exact class", PPtr<Transform>(t), transform},
        {"base class", PPtr<Quarn::Component>(t), transform},
        {"any object", PPtr<Object>(g), gameObject},
        {"other class", PPtr<Transform>(g), nullptr},
        {"unrelated base class", PPtr<Quarn::Component>(g), nullptr},
        {"class beside it", PPtr<Quarn::GameObject>(t), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.handedOut) << c.name;

    ImmediatePtr<Transform> immediate;
    immediate.AssignInstanceID(g);
    EXPECT_EQ(nullptr, static_cast<Transform*>(immediate));
    // An object of the wrong class counts as resolved, to null, so the field does not look it up
    // again.
    EXPECT_TRUE(immediate.IsResolved());
}

TEST_F(ObjectCreation, NegativeIDsSurviveThePointerWord)
{
    Object* live = Make(ClassID_Transform);
    LockObjectCreation();
    // The lowest possible id, and an even one, so the low bit can still be set without changing
    // the id.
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
        // The id is widened with its sign before the bit is set: -10002 becomes -10001. Widened
        // without the sign, it would be a large positive word where pointers are 64 bits, and the
        // sign check below would fail.
        EXPECT_EQ(intptr_t(c.instanceID) | 1, ref.GetRawWord()) << c.instanceID;
        EXPECT_EQ(c.instanceID < 0, ref.GetRawWord() < 0) << c.instanceID;
        EXPECT_EQ(c.instanceID, ref.GetInstanceID()) << c.instanceID;
        EXPECT_EQ(c.expected, static_cast<Object*>(ref)) << c.instanceID;
        // A missing object leaves the field null for good.
        EXPECT_TRUE(ref.IsResolved());
        // Once a missing object has been resolved the word is 0, so the id that was assigned can
        // no longer be read back.
        EXPECT_EQ(c.expected == nullptr ? 0 : c.instanceID, ref.GetInstanceID());
    }
}

TEST_F(ObjectCreation, AvailabilityAndThreadSafeLookup)
{
    StoredCamera stored;
    const int storedID = stored.ID();
    // The file holds no object at path id 3, yet the manager hands out an id for it. Having an id
    // is therefore no proof that an object exists.
    const int missingID = GetPersistentManager().GetInstanceIDFromPathAndFileID("stored.assets", 3);
    Object* obj = Make(ClassID_Transform);
    const int id = obj->GetInstanceID();

    EXPECT_TRUE(IsObjectAvailable(id));
    // Available means loaded or present in a file. Asking does not load the camera, as the empty
    // lookup below confirms.
    EXPECT_TRUE(IsObjectAvailable(storedID));
    EXPECT_FALSE(IsObjectAvailable(missingID));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(storedID));

    // Elsewhere: the table under the lock, then the threaded read (which finds no file for the id).
    Object* found = nullptr;
    // Starts as a value that is not null, so the null found later must have been written by the
    // worker.
    Object* missing = reinterpret_cast<Object*>(1);
    std::thread worker([&] {
        found = InstanceIDToObjectThreadSafe(id);
        missing = InstanceIDToObjectThreadSafe(missingID);
    });
    // The worker writes to locals of this test, so it has to finish before they are read.
    worker.join();
    EXPECT_EQ(obj, found);
    EXPECT_EQ(nullptr, missing);

    // On the main thread the lookup is a reference dereference, which loads.
    EXPECT_EQ(obj, InstanceIDToObjectThreadSafe(id));
    EXPECT_EQ(nullptr, InstanceIDToObjectThreadSafe(missingID));
    Object* loaded = InstanceIDToObjectThreadSafe(storedID);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(ClassID_Camera, loaded->GetClassID());

    DestroySingleObject(obj);
    // The id is neither in the table nor in a file any more, so it stops being available.
    EXPECT_FALSE(IsObjectAvailable(id));
}

TEST_F(ObjectCreation, ConcurrentProduceAndLookupKeepIDsUnique)
{
    const int kThreads = 4;
    const int kPerThread = 500;
    // Sized before the threads start and never resized, so each thread can append to its own inner
    // vector without a lock.
    std::vector<std::vector<Object*> > made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The index is captured by value, because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                Object* obj = Object::Produce(ClassID_Transform, 0, kMemBaseObject, kObjectCreateLocked);
                made[t].push_back(obj);
                // Looks up each new object while other threads are inserting, so the lookup has to
                // take the lock as well.
                EXPECT_EQ(obj, Object::IDToPointerThreadSafe(obj->GetInstanceID()));
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    std::vector<int> ids;
    EXPECT_EQ(kThreads * kPerThread, Object::FindAllDerivedObjects(ClassID_Transform, &ids, true));
    // The ids are sorted, so two equal ones would be neighbours and adjacent_find would stop at
    // them.
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
    // 2000 objects in steps of two end at -12 - 2 * 1999 = -4010. Together with uniqueness and the
    // total, the two ends show that no id was skipped.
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
    // Only one of the two callbacks adds an entry, which tries an addition in the middle of the
    // run without an endless chain.
    if (std::string(w->name) == "first")
        static_cast<Object*>(sender)->AddEvent(&RecordDestroy, w); // added during code 2: discarded
}

TEST_F(ObjectCreation, DestructionRunsEventsBeforeTheIDLeavesTheTableAndReturnsTheEntries)
{
    std::vector<std::string> calls;
    Object* obj = Make(ClassID_Camera);
    // Saved now, because the object must not be read after its destruction.
    const int id = obj->GetInstanceID();
    // The events hold pointers to these locals, which stay alive until the destruction below has
    // run its callbacks.
    DestroyWitness first{obj, id, &calls, "first"};
    DestroyWitness second{obj, id, &calls, "second"};
    obj->AddEvent(&RecordDestroy, &first);
    obj->AddEvent(&RecordDestroy, &second);
    EXPECT_EQ(2, GetEventManager().GetEntryCountInUse());

    DestroySingleObject(obj);
    // The later callback runs first. The entry that "first" adds during the run is not called, so
    // there are two lines and not three.
    EXPECT_THAT(calls, ElementsAre("second 2 in table", "first 2 in table"));
    // Covers the added entry too: it has to go back to the pool although it never ran.
    EXPECT_EQ(0, GetEventManager().GetEntryCountInUse());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    EXPECT_FALSE(IsObjectAvailable(id));
}

TEST_F(ObjectCreation, PersistentObjectsLeaveTheirFileFirst)
{
    StoredCamera stored;
    const int id = stored.ID();
    // Loads the camera from the file, which is what makes it persistent.
    Object* obj = PPtr<Object>(id);
    ASSERT_NE(nullptr, obj);
    EXPECT_TRUE(obj->IsPersistent());
    DestroySingleObject(obj);
    // Null is accepted and ignored.
    DestroySingleObject(nullptr);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    // The id no longer belongs to the file, and the file's entry is destroyed.
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(id, identifier));
    // Asks for the id of the first camera again. The file is still on disk, but its entry is
    // marked destroyed, so the camera is not offered for loading a second time.
    EXPECT_FALSE(IsObjectAvailable(stored.ID()));
}

TEST_F(ObjectCreation, BatchStepsSplitDestruction)
{
    Object* a = Make(ClassID_Transform);
    Object* b = Make(ClassID_Transform);
    // The first step sets the instance id to 0, so the ids have to be saved beforehand.
    const int idA = a->GetInstanceID();
    const int idB = b->GetInstanceID();
    // Neither step takes the lock itself, so it is held from the first removal to the last delete.
    LockObjectCreation();
    delete_object_internal_step1(a);
    delete_object_internal_step1(b);
    // The object can still be read between the steps: the first takes it out of the table, and the
    // second frees it.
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
    // The switch is global, so it is put back for whatever runs next.
    SetDisableImmediateDestruction(false);
    EXPECT_FALSE(GetDisableImmediateDestruction());
}
}
