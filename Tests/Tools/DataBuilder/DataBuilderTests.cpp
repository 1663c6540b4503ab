// The data folder the builder writes loads through the persistent manager like a shipped one.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
TEST(DataBuilder, WritesADataFolderThatLoads)
{
    TempFolder folder;
    DataBuilderEngine engine;
    LogCapture log;
    ASSERT_TRUE(BuildDataFolder(folder / "Data"));
    File::SetCurrentDirectory(folder / "Data");

    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    SerializedFile* mainData = manager.GetSerializedFileInternal("mainData");
    SerializedFile* shared = manager.GetSerializedFileInternal("sharedassets0.assets");
    manager.Unlock();
    ASSERT_NE(nullptr, mainData);
    ASSERT_NE(nullptr, shared);

    Object* loaded = PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("level0", 1));
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(int(ClassID_GameObject), loaded->GetClassID());
    Quarn::GameObject& root = *static_cast<Quarn::GameObject*>(loaded);
    EXPECT_STREQ("Scene Root", root.GetName());
    EXPECT_TRUE(root.IsSelfActive());
    Transform& transform = root.GetComponentTransform();
    ASSERT_EQ(1, transform.GetChildrenCount());
    Transform& child = transform.GetChild(0);
    EXPECT_STREQ("Child", child.GetName());
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), child.GetLocalPosition());
    EXPECT_EQ(&transform, child.GetParent());
    EXPECT_EQ(0u, log.EntryCount()) << (log.EntryCount() != 0 ? log.Messages()[0] : "");
    File::SetCurrentDirectory(std::string());
}
} // namespace
