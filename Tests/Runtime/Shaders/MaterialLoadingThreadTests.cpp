// A material read on the loading thread interns the names of its saved properties there while the
// main thread interns names of its own (run under TSan).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// The stored count, the loop that writes the entries and the size of mainIndices all use this
// number. SavedName gives a different name for each i, so the loaded map must end up with exactly
// this many entries.
const int kSavedCount = 400;

std::string SavedName(int i) { return "_Saved" + std::to_string(i); }
}

TEST(MaterialLoadingThread, SavedPropertyNamesAreInternedOnTheLoadingThreadBesideTheMainThread)
{
    EngineBootstrapOptions options;
    options.classIDs = {ClassID_Material};
    ScopedEngine engine(options);
    TempFolder folder;
    // The manager is given the bare name "material.assets" below, which leads to this folder only
    // while it is the current directory.
    File::SetCurrentDirectory(folder.Path());

    // A material without a shader whose floats have names nobody interned yet.
    StoredBytes stored;
    // Name, shader reference (0, 0: none), no keywords, queue -1. The saved properties follow: no
    // textures, 400 floats, and after the loop no colours.
    stored.String("Loaded").Int32(0).Int32(0).Int32(0).Int32(-1);
    stored.Int32(0).Int32(kSavedCount);
    for (int i = 0; i < kSavedCount; ++i)
        stored.String(SavedName(i)).Float(float(i));
    stored.Int32(0);
    SerializedFileLayout layout;
    SerializedFileLayout::StoredObject object;
    object.pathID = 1;
    object.classID = object.typeID = ClassID_Material;
    object.data = stored.Bytes();
    layout.objects.push_back(object);
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(layout, image);
    std::ofstream(folder / "material.assets", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

    PersistentManager& manager = GetPersistentManager();
    const int instanceID = manager.GetInstanceIDFromPathAndFileID("material.assets", 1);
    Object* read = nullptr;
    std::thread loader([&] {
        // The lock is held from registering the path until the object is read.
        manager.Lock();
        const int fileIndex = manager.InsertPathNameInternal("material.assets", true);
        SerializedFile* file = manager.GetStreamNameSpaceInternal(fileIndex).stream;
        // Without a stream, read stays null, and the assertion after the join reports it on the
        // main thread.
        if (file)
        {
            manager.PushActiveNameSpace(fileIndex);
            file->ReadObject(1, instanceID, kObjectCreateOnLoadingThread, true, nullptr, nullptr, &read);
            manager.PopActiveNameSpace();
        }
        manager.Unlock();
    });
    // The same names, last first, and names of the main thread's own.
    std::vector<int> mainIndices(kSavedCount);
    // The file lists the names from 0 up while this loop runs from 399 down, so either thread can
    // be the first to intern a given name.
    for (int i = kSavedCount - 1; i >= 0; --i)
    {
        mainIndices[size_t(i)] = InternName(SavedName(i).c_str()).index;
        InternName(("_Main" + std::to_string(i)).c_str());
    }
    // The join comes before any assertion: returning early with a joinable thread would terminate
    // the process. It also makes the loader's write to read visible here.
    loader.join();
    ASSERT_NE(read, nullptr);

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*read);
    queue.RegisterObjectInstanceIDs();
    queue.PersistentManagerAwakeFromLoad(AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded), nullptr);
    Quarn::Material& material = static_cast<Quarn::Material&>(*read);
    const QuarnPropertySheet::FloatMap& floats = material.GetSavedProperties().m_Floats;
    ASSERT_EQ(floats.size(), size_t(kSavedCount));
    for (int i = 0; i < kSavedCount; ++i)
    {
        // The lookup uses the index the main thread received, so it succeeds only if both threads
        // got one index for the same text: "_Saved7" must lead to 7.
        const QuarnPropertySheet::FloatMap::const_iterator found = floats.find(Lumaform::FastPropertyName(mainIndices[size_t(i)]));
        ASSERT_NE(found, floats.end()) << SavedName(i);
        EXPECT_EQ(found->second, float(i));
    }
    File::SetCurrentDirectory(std::string());
}
