// Finding the transform that plays an avatar skeleton's root, by path hashes below it or by the
// names of its children.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Animation/AvatarRootMatching.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Runtime/Animation/AvatarTestSupport.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
using kinetra::skeleton::Skeleton;

class AvatarRootMatchingTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Engine = std::make_unique<ScopedEngine>(); }
    void TearDown() override { m_Engine.reset(); }

    // The test avatar's skeleton, ids by path below "Character", and its nodes' name hashes.
    Skeleton* TestSkeleton()
    {
        Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(kTestAvatarNodeCount, 0, m_Arena);
        for (uint32_t i = 0; i < kTestAvatarNodeCount; ++i)
        {
            skeleton->m_Node[i].m_ParentId = TestAvatarNodes()[i].parent;
            skeleton->m_ID[i] = kinetra::CRC32(TestAvatarPath(i).c_str());
            m_Names[i] = kinetra::CRC32(TestAvatarNodes()[i].name);
        }
        return skeleton;
    }

    std::unique_ptr<ScopedEngine> m_Engine;
    kinetra::memory::ChainedAllocator m_Arena{4096};
    uint32_t m_Names[kTestAvatarNodeCount] = {};
};
} // namespace

TEST_F(AvatarRootMatchingTest, PathHashesJoinNamesBelowTheRoot)
{
    const kinetra::crc32 root;
    EXPECT_EQ(root.Checksum(), 0u);
    const kinetra::crc32 child = AppendPathToHash(root, "Hips");
    EXPECT_EQ(child.Checksum(), kinetra::CRC32("Hips"));
    EXPECT_EQ(AppendPathToHash(child, "Spine").Checksum(), kinetra::CRC32("Hips/Spine"));
}

// The character under a scene root is found from the scene root, whichever order its children are in.
TEST_F(AvatarRootMatchingTest, FullMatchFindsTheCharacterInAnyChildOrder)
{
    const Skeleton* skeleton = TestSkeleton();
    for (bool reversed : {false, true})
    {
        Transform& scene = NewGameObject("Scene").GetComponentTransform();
        NewGameObject("Camera", &scene);
        Transform& character = BuildTestHierarchy(&scene, reversed);
        EXPECT_EQ(HiearchyMatches(&character, skeleton, 0, kinetra::crc32()), int(kTestAvatarNodeCount - 1)) << reversed;
        EXPECT_EQ(FindAvatarRoot(skeleton, m_Names, scene, true), &character) << reversed;
        // Names alone find the transform with the most children named like nodes: the spine's four.
        Transform* named = FindAvatarRoot(skeleton, m_Names, scene, false);
        ASSERT_NE(named, nullptr);
        EXPECT_STREQ(named->GetName(), "Spine") << reversed;
        EXPECT_EQ(HiearchyMatchesOpt(named, skeleton, m_Names), 4);
    }
}

TEST_F(AvatarRootMatchingTest, SiblingSearchWrapsFromTheMatchedCount)
{
    Transform& parent = NewGameObject("P").GetComponentTransform();
    Transform& first = NewGameObject("Twin", &parent).GetComponentTransform();
    Transform& second = NewGameObject("Twin", &parent).GetComponentTransform();
    const uint32_t id = kinetra::CRC32("Twin");
    kinetra::crc32 out;
    EXPECT_EQ(FindChildWithID(&parent, kinetra::crc32(), id, out, 0), &first);
    EXPECT_EQ(FindChildWithID(&parent, kinetra::crc32(), id, out, 1), &second);
    EXPECT_EQ(out.Checksum(), id);
    kinetra::crc32 untouched = AppendPathToHash(kinetra::crc32(), "Keep");
    EXPECT_EQ(FindChildWithID(&parent, kinetra::crc32(), kinetra::CRC32("Other"), untouched, 0), nullptr);
    EXPECT_EQ(untouched.Checksum(), kinetra::CRC32("Keep"));
}

TEST_F(AvatarRootMatchingTest, EmptySkeletonMatchesNothing)
{
    const Skeleton* empty = kinetra::skeleton::CreateSkeleton(0, 0, m_Arena);
    Transform& character = BuildTestHierarchy();
    EXPECT_EQ(FindAvatarRoot(empty, nullptr, character, true), nullptr);
    EXPECT_EQ(FindAvatarRoot(empty, nullptr, character, false), nullptr);
}

// The search stops once the best score reaches the number of candidates left, even where a later
// candidate would score more: R's three named children give 3 at candidate 0, A gives nothing at
// candidate 1, and with three candidates left R stays, though C's one child matches four nodes.
TEST_F(AvatarRootMatchingTest, SearchStopsWhenNoCandidateLeftCanWin)
{
    Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(7, 0, m_Arena);
    const uint32_t names[7] = {kinetra::CRC32("A"), kinetra::CRC32("B"), kinetra::CRC32("C"), kinetra::CRC32("Y"),
                               kinetra::CRC32("Y"), kinetra::CRC32("Y"), kinetra::CRC32("Y")};
    Transform& r = NewGameObject("R").GetComponentTransform();
    NewGameObject("A", &r);
    NewGameObject("B", &r);
    Transform& c = NewGameObject("C", &r).GetComponentTransform();
    NewGameObject("Y", &c);
    EXPECT_EQ(HiearchyMatchesOpt(&c, skeleton, names), 4);
    EXPECT_EQ(FindAvatarRoot(skeleton, names, r, false), &r);

    // When R matches only one child, the search goes on to C, which wins.
    const uint32_t fewer[7] = {kinetra::CRC32("A"), kinetra::CRC32("Q"), kinetra::CRC32("Q"), kinetra::CRC32("Y"),
                               kinetra::CRC32("Y"), kinetra::CRC32("Y"), kinetra::CRC32("Y")};
    EXPECT_EQ(FindAvatarRoot(skeleton, fewer, r, false), &c);
}
