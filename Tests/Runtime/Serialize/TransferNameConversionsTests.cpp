/*
 * Checks a registry that maps a type and a new field name to the old names accepted in its place.
 * The first test fills a local registry, once in owning mode and once not, and queries it. The
 * second does the same through the global registry, which must be initialized first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/TransferNameConversions.h"

TEST(AllowNameConversions, RegistersOldNamesPerTypeAndNewName)
{
    for (bool owns : { false, true })
    {
        SCOPED_TRACE(owns ? "owning" : "literals");
        AllowNameConversions conversions(owns);
        std::string type = "Animation", oldName = "m_PlayFixedFrameRate", newName = "m_AnimatePhysics";
        RegisterAllowNameConversion(conversions, type.c_str(), oldName.c_str(), newName.c_str());
        // Repeats the entry above from different addresses. Find still returns one old name, so
        // duplicates are matched by text, not by pointer.
        RegisterAllowNameConversion(conversions, "Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
        RegisterAllowNameConversion(conversions, "Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
        RegisterAllowNameConversion(conversions, "Camera", "is ortho graphic", "orthographic");

        EXPECT_TRUE(conversions.IsAllowed("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"));
        EXPECT_TRUE(conversions.IsAllowed("Camera", "is ortho graphic", "orthographic"));
        EXPECT_FALSE(conversions.IsAllowed("Camera", "m_PlayFixedFrameRate", "m_AnimatePhysics"));
        EXPECT_FALSE(conversions.IsAllowed("Animation", "m_AnimateIfVisible", "m_AnimatePhysics"));
        ASSERT_NE(nullptr, conversions.Find("Animation", "m_AnimatePhysics"));
        EXPECT_EQ(1u, conversions.Find("Animation", "m_AnimatePhysics")->size());
        // The three entries are two new names under Animation and one under Camera; the repeated
        // registration adds none.
        EXPECT_EQ(3u, conversions.GetConversions().size());
        EXPECT_EQ(nullptr, conversions.Find("Animation", "m_Missing"));
        if (owns)
        {
            // The owning registry does not keep the caller's buffers.
            EXPECT_NE(oldName.c_str(), *conversions.Find("Animation", "m_AnimatePhysics")->begin());
        }
    }
}

TEST(AllowNameConversions, GlobalRegistryLivesBetweenInitializeAndCleanup)
{
    InitializeGlobalNameConversion();
    ASSERT_NE(nullptr, GetAllowNameConversions());
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("PhysicMaterial", "bouncyness", "bounciness"));
    // Cleanup resets the global pointer to null, so a pointer fetched earlier must not be used
    // after this.
    CleanupGlobalNameConversion();
    EXPECT_EQ(nullptr, GetAllowNameConversions());
}
