// The records the Game Center layer builds directly in script memory (singly or as arrays), with
// their conversions into the social records. Field order and widths are fixed: the native side
// writes them by layout.
#pragma once

#include "Scripts/QuarnEngine/SocialPlatforms/Impl/Records.h"

namespace QuarnEngine::SocialPlatforms::GameCenter
{
using Oxbind::Array;

struct GcUserProfileData
{
    Ref<System::String> userName;
    Ref<System::String> userID;
    int32_t isFriend = 0; // 1: a friend
    Ref<Texture2D> image;

    Ref<Impl::UserProfile> ToUserProfile() const;
    // Stores the profile at `number`; out of bounds logs "Index number out of bounds when setting
    // user data". NullReferenceException for a null array.
    void AddToArray(Ref<Array<Impl::UserProfile>>& array, int32_t number) const;

    OXBIND_STRUCT(GcUserProfileData)
};

struct GcAchievementDescriptionData
{
    Ref<System::String> m_Identifier;
    Ref<System::String> m_Title;
    Ref<Texture2D> m_Image;
    Ref<System::String> m_AchievedDescription;
    Ref<System::String> m_UnachievedDescription;
    int32_t m_Hidden = 0;
    int32_t m_Points = 0;

    Ref<Impl::AchievementDescription> ToAchievementDescription() const;

    OXBIND_STRUCT(GcAchievementDescriptionData)
};

struct GcAchievementData
{
    Ref<System::String> m_Identifier;
    double m_PercentCompleted = 0.0;
    int32_t m_Completed = 0;
    int32_t m_Hidden = 0;
    int32_t m_LastReportedDate = 0; // whole seconds since 1970-01-01 00:00

    // The date without a time-zone conversion.
    Ref<Impl::Achievement> ToAchievement() const;

    OXBIND_STRUCT(GcAchievementData)
};

struct GcScoreData
{
    Ref<System::String> m_Category;
    int32_t m_ValueLow = 0; // bits 0..31 of the score
    int32_t m_ValueHigh = 0; // bits 32..63
    int32_t m_Date = 0; // whole seconds since 1970-01-01 00:00
    Ref<System::String> m_FormattedValue;
    Ref<System::String> m_PlayerID;
    int32_t m_Rank = 0;

    int64_t Value() const;
    Ref<Impl::Score> ToScore() const;

    OXBIND_STRUCT(GcScoreData)
};
} // namespace QuarnEngine::SocialPlatforms::GameCenter
