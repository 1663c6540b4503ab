// Meshes whose vertex bytes a serialized file keeps in the "resG" image beside it, as the data
// builder writes the shared assets: written, read back through the persistent manager, and read
// from damaged images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
const char kAssets[] = "sharedassets0.assets";

class MeshResourceImageTest : public MeshFixture
{
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        File::SetCurrentDirectory(m_Folder.Path());
    }
    void TearDown() override
    {
        MeshFixture::TearDown();
        File::SetCurrentDirectory(std::string());
    }

    // A triangle and a mesh of five vertices, written with their vertex bytes in the image or
    // inline, then unloaded; path ids 1 and 2.
    void WriteTwoMeshes(bool inImage)
    {
        Mesh& triangle = NewMeshWithVertices(3);
        Mesh& five = NewMeshWithVertices(5);
        SerializedFileWriter writer;
        const int file = writer.AddFile(kAssets);
        if (inImage)
            writer.KeepGpuDataInResourceImage(file);
        writer.AddObject(file, triangle);
        writer.AddObject(file, five);
        ASSERT_TRUE(writer.WriteFiles(m_Folder.Path()));
        m_InlineFileSize = writer.GetImage(file).size();
        DestroySingleObject(&triangle);
        DestroySingleObject(&five);
    }

    static Mesh* Load(int pathID)
    {
        return dynamic_pptr_cast<Mesh>(PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(kAssets, pathID)));
    }

    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> out(size_t(mesh.GetVertexCount()));
        mesh.ExtractVertexArray(out.data());
        return out;
    }

    static std::vector<Vector3f> Expected(int count)
    {
        std::vector<Vector3f> out;
        for (int i = 0; i < count; ++i)
            out.push_back(Vector3f(float(i), 0, 0));
        return out;
    }

    std::string ImagePath() const { return m_Folder / (std::string(kAssets) + ".resG"); }

    TempFolder m_Folder;
    size_t m_InlineFileSize = 0;
};
} // namespace

TEST_F(MeshResourceImageTest, VertexBytesGoToTheImageAlignedAndComeBack)
{
    WriteTwoMeshes(false);
    const size_t inlineSize = m_InlineFileSize;
    EXPECT_FALSE(std::filesystem::exists(ImagePath()));

    WriteTwoMeshes(true);
    // 36 bytes of the triangle, padding to 48, then 60 bytes of the second mesh; the file keeps
    // only their sizes and offsets.
    ASSERT_TRUE(std::filesystem::exists(ImagePath()));
    EXPECT_EQ(108u, std::filesystem::file_size(ImagePath()));
    EXPECT_LT(m_InlineFileSize, inlineSize);

    LogCapture log;
    Mesh* triangle = Load(1);
    Mesh* five = Load(2);
    ASSERT_NE(nullptr, triangle);
    ASSERT_NE(nullptr, five);
    EXPECT_EQ(Expected(3), Positions(*triangle));
    EXPECT_EQ(Expected(5), Positions(*five));
    EXPECT_EQ(3, triangle->GetTotalndexCount());
    EXPECT_EQ(0u, log.EntryCount()) << log.Messages().front();

    // Rewritten without the image, the stale one beside the file goes with it.
    DestroySingleObject(triangle);
    DestroySingleObject(five);
    WriteTwoMeshes(false);
    EXPECT_FALSE(std::filesystem::exists(ImagePath()));
    five = Load(2);
    ASSERT_NE(nullptr, five);
    EXPECT_EQ(Expected(5), Positions(*five));
}

TEST_F(MeshResourceImageTest, ADamagedImageLeavesTheMeshEmptyWithAnError)
{
    // The image cut short inside the second mesh's bytes: the triangle still loads.
    WriteTwoMeshes(true);
    std::filesystem::resize_file(ImagePath(), 64);

    LogCapture log;
    Mesh* triangle = Load(1);
    Mesh* five = Load(2);
    ASSERT_NE(nullptr, triangle);
    ASSERT_NE(nullptr, five);
    EXPECT_EQ(Expected(3), Positions(*triangle));
    EXPECT_EQ(0, five->GetVertexCount());
    const std::string path = std::filesystem::path(m_Folder.Path()) / kAssets;
    EXPECT_EQ((std::vector<std::string>{
                  "Resource image for '" + path + "' couldn't be loaded!",
                  "Mesh '' is corrupted and was not loaded: its vertex data holds 0 bytes, fewer than the layout of 5 vertices needs.",
              }),
              log.Messages());
}

TEST_F(MeshResourceImageTest, WithoutItsImageEachMeshReportsTheFileDamaged)
{
    // The file alone reads the size and offset as inline bytes: the read runs past the object.
    WriteTwoMeshes(true);
    std::filesystem::remove(ImagePath());
    const std::string path = std::filesystem::path(m_Folder.Path()) / kAssets;
    for (int pathID : {1, 2})
    {
        SCOPED_TRACE(pathID);
        LogCapture log;
        ASSERT_NE(nullptr, Load(pathID));
        const std::vector<std::string> messages = log.Messages();
        // The read passes the end of the file and of the object: both are named. The fields after
        // it are still served from the locked block, so the object's length comes out right.
        ASSERT_EQ(2u, messages.size());
        for (const std::string& message : messages)
            EXPECT_EQ(0u, message.rfind("The file '" + path + "' is corrupted! Remove it and launch quarn again!\n", 0)) << message;
    }
}
