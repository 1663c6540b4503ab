/*
 * Converts flat Game Center records into the social objects that scripts see, and binds the record
 * fields by name. Each To method builds a new object from one record and leaves the record
 * unchanged, so converting twice gives two separate objects. Integer flags become bools, split
 * halves become one score, and second counts become dates through one shared helper. AddToArray
 * goes a step further and places the converted profile in a caller's array.
 */
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GcRecords.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Debug.h"

using Oxbind::ClassBuilder;
using Oxbind::New;
using System::DateTime;
using System::String;
using namespace Oxbind::Literals;
using namespace QuarnEngine::SocialPlatforms;
using namespace QuarnEngine::SocialPlatforms::GameCenter;

namespace
{
DateTime SecondsSince1970(int32_t seconds)
{
    // One second is 10,000,000 ticks, so a 32-bit product would overflow after 214 seconds;
    // widening first avoids that. An input of 86400 gives 1970-01-02 00:00, and a negative one
    // gives a date before 1970.
    return DateTime(DateTime::UnixEpochTicks, System::DateTimeKind::Unspecified).AddTicks(int64_t(seconds) * System::TimeSpan::TicksPerSecond);
}
} // namespace

OXBIND_DEFINE_STRUCT(QuarnEngine::SocialPlatforms::GameCenter, GcUserProfileData)
void GcUserProfileData::Bind(ClassBuilder<GcUserProfileData>& c)
{
    c.Field("userName", &GcUserProfileData::userName);
    c.Field("userID", &GcUserProfileData::userID);
    c.Field("isFriend", &GcUserProfileData::isFriend);
    c.Field("image", &GcUserProfileData::image);
    c.Method("ToUserProfile", &GcUserProfileData::ToUserProfile);
}

Ref<Impl::UserProfile> GcUserProfileData::ToUserProfile() const
{
    // Only the exact value 1 makes a friend, whereas the flags in the other records accept any
    // nonzero value. The record has no presence information, so the state is Offline for every
    // converted profile.
    return New<Impl::UserProfile>(userName, userID, isFriend == 1, UserState::Offline, image);
}

void GcUserProfileData::AddToArray(Ref<Array<Impl::UserProfile>>& array, int32_t number) const
{
    // The index is signed, so the lower bound needs its own test. Passing the length itself is
    // already out of bounds, and in that case no profile is created.
    if (number >= 0 && number < array->get_Length())
        (*array)[number] = ToUserProfile();
    else
        QuarnEngine::Debug::Log("Index number out of bounds when setting user data"_s);
}

OXBIND_DEFINE_STRUCT(QuarnEngine::SocialPlatforms::GameCenter, GcAchievementDescriptionData)
void GcAchievementDescriptionData::Bind(ClassBuilder<GcAchievementDescriptionData>& c)
{
    c.Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier);
    c.Field("m_Title", &GcAchievementDescriptionData::m_Title);
    c.Field("m_Image", &GcAchievementDescriptionData::m_Image);
    c.Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription);
    c.Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription);
    c.Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden);
    c.Field("m_Points", &GcAchievementDescriptionData::m_Points);
    c.Method("ToAchievementDescription", &GcAchievementDescriptionData::ToAchievementDescription);
}

Ref<Impl::AchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
{
    // The image is passed on as it stands in the record; one that arrives later has to be put in
    // with AchievementDescription::SetImage.
    return New<Impl::AchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription,
                                             m_Hidden != 0, m_Points);
}

OXBIND_DEFINE_STRUCT(QuarnEngine::SocialPlatforms::GameCenter, GcAchievementData)
void GcAchievementData::Bind(ClassBuilder<GcAchievementData>& c)
{
    c.Field("m_Identifier", &GcAchievementData::m_Identifier);
    c.Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted);
    c.Field("m_Completed", &GcAchievementData::m_Completed);
    c.Field("m_Hidden", &GcAchievementData::m_Hidden);
    c.Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate);
    c.Method("ToAchievement", &GcAchievementData::ToAchievement);
}

Ref<Impl::Achievement> GcAchievementData::ToAchievement() const
{
    // Percentage and completion are converted independently: a record with 100 percent and
    // m_Completed 0 stays not completed.
    return New<Impl::Achievement>(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0, SecondsSince1970(m_LastReportedDate));
}

OXBIND_DEFINE_STRUCT(QuarnEngine::SocialPlatforms::GameCenter, GcScoreData)
void GcScoreData::Bind(ClassBuilder<GcScoreData>& c)
{
    c.Field("m_Category", &GcScoreData::m_Category);
    c.Field("m_ValueLow", &GcScoreData::m_ValueLow);
    c.Field("m_ValueHigh", &GcScoreData::m_ValueHigh);
    c.Field("m_Date", &GcScoreData::m_Date);
    c.Field("m_FormattedValue", &GcScoreData::m_FormattedValue);
    c.Field("m_PlayerID", &GcScoreData::m_PlayerID);
    c.Field("m_Rank", &GcScoreData::m_Rank);
    c.Method("ToScore", &GcScoreData::ToScore);
}

int64_t GcScoreData::Value() const
{
    // Both halves pass through uint32_t so that no sign bit spreads upwards. With low -1 and high
    // 0 the result is 4294967295; widening low directly would fill the upper half with ones and
    // give -1. With low 5 and high 1 the result is 4294967301.
    return int64_t(uint64_t(uint32_t(m_ValueHigh)) << 32 | uint64_t(uint32_t(m_ValueLow)));
}

Ref<Impl::Score> GcScoreData::ToScore() const
{
    return New<Impl::Score>(m_Category, Value(), m_PlayerID, SecondsSince1970(m_Date), m_FormattedValue, m_Rank);
}
