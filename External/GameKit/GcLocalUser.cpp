// The local player and the loading of other players (friends, players by id) with their photos.
#include <memory>

#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace GameCenter
{
namespace
{
// The script value record of one player (GcUserProfileData), field for field.
struct GcUserProfileData
{
    ScriptingString* userName;
    ScriptingString* userID;
    int32_t isFriend;
    ScriptingObject* image;
};

enum
{
    kLoadUsers = 0,
    kLoadFriends = 1
};

// Empty text becomes a null script string, so a missing alias or id reaches the script side as
// null.
ScriptingString* StringOrNull(const std::string& text)
{
    return text.empty() ? nullptr : scripting_string_new(text.c_str());
}

// Ends a load started by LoadUsersWithCondition. Empty lists and failed requests come through here
// too, so a script waiting for the load gets its answer. The friends wrapper takes a value, 1 here
// and 0 from LoadFriends when nobody is signed in; the users wrapper takes none.
void TriggerLoadCallback(int condition)
{
    if (condition == kLoadFriends)
        TriggerCallbackOnMainThread("TriggerFriendsCallbackWrapper", 1);
    else
        TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper");
}

// Main thread: the players arrived; their photos follow, each counted by this load alone.
void ProcessUsers(const GKPlayer::PlayerList& players, int condition)
{
    const int count = int(players.size());
    // The clear call carries the count and runs before the first indexed SetFriends or SetUser
    // call.
    InvokeGameCenterCallback(condition == kLoadFriends ? "ClearFriends" : "ClearUsers", count);
    // With no players there are no photos to count, so the end of the load has to be reported
    // here.
    if (count == 0)
    {
        TriggerLoadCallback(condition);
        return;
    }
    // The photo handlers run after this function may have returned, so they share the counter by
    // ownership. It is only touched inside the tasks posted to the main thread, which is why a
    // plain int is enough.
    auto completed = std::make_shared<int>(0);
    for (int i = 0; i < count; ++i)
    {
        const GKPlayer& player = *players[i];
        // The image stays null in this record; it follows in its own callback under the same index
        // i.
        GcUserProfileData data{StringOrNull(player.alias), StringOrNull(player.playerID), player.isFriend ? 1 : 0, nullptr};
        InvokeGameCenterCallback(condition == kLoadFriends ? "SetFriends" : "SetUser", &data, true, i);
        player.loadPhotoForSize(GKPhotoSizeSmall, [=](std::shared_ptr<GKImage> photo, const GKError* error) {
            const bool failed = error != nullptr;
            // Only the fact of an error crosses to the main thread, not the pointer the handler
            // was given; a blank GKError stands in for it.
            PostResultToMainThread([=] {
                GKError copy;
                ScriptingObject* image = CreateUserImage(photo.get(), failed ? &copy : nullptr);
                InvokeGameCenterCallback(condition == kLoadFriends ? "SetFriendImage" : "SetUserImage", image, false, i);
                // Photos may finish in any order and failed ones count as well: with 3 players the
                // third to finish, whatever its index, ends the load.
                if (++*completed == count)
                    TriggerLoadCallback(condition);
            });
        });
    }
}

void LoadUsersWithCondition(const std::vector<std::string>& ids, int condition)
{
    if (ids.empty())
    {
        TriggerLoadCallback(condition);
        return;
    }
    GKPlayer::loadPlayersForIdentifiers(ids, [condition](const GKPlayer::PlayerList* players, const GKError* error) {
        if (error != nullptr || players == nullptr)
        {
            TriggerLoadCallback(condition);
            return;
        }
        // The list is copied because the posted task runs after the handler that was given the
        // pointer.
        GKPlayer::PlayerList copy = *players;
        PostResultToMainThread([copy, condition] { ProcessUsers(copy, condition); });
    });
}
} // namespace

// Built on the first call and never deleted, so the handlers that capture this in Authenticate can
// run at any later time.
GcLocalUser* GcLocalUser::GetInstance()
{
    static GcLocalUser* instance = [] {
        GcLocalUser* user = new GcLocalUser();
        user->SetGameCenterSupported();
        return user;
    }();
    return instance;
}

void GcLocalUser::SetGameCenterSupported()
{
    m_IsSupported = IsGCClassFound("GKLocalPlayer");
}

// Answers through AuthenticateCallbackWrapper: 0 without GameKit, 1 at once when already signed
// in, otherwise after the platform's handler has run.
void GcLocalUser::Authenticate()
{
    if (!m_IsSupported)
    {
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (GetAuthenticated())
    {
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", 1);
        return;
    }
    GKLocalPlayer::localPlayer().authenticateWithCompletionHandler([this](const GKError*) {
        GKLocalPlayer& local = GKLocalPlayer::localPlayer();
        // The player's state decides, not the handler's error argument.
        if (!local.isAuthenticated())
        {
            TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 0);
            return;
        }
        local.loadPhotoForSize(GKPhotoSizeSmall, [this](std::shared_ptr<GKImage> photo, const GKError* error) {
            const bool failed = error != nullptr;
            PostResultToMainThread([this, photo, failed] {
                GKError copy;
                // The image is stored before success is reported, so a script asking for it in the
                // callback finds it. A failed photo still ends in success.
                SetUserImage(CreateUserImage(photo.get(), failed ? &copy : nullptr));
                TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 1);
            });
        });
    });
}

// Support is tested first, so GKLocalPlayer is not touched where the class was not found.
bool GcLocalUser::GetAuthenticated() const
{
    return m_IsSupported && GKLocalPlayer::localPlayer().isAuthenticated();
}

std::string GcLocalUser::GetUserName() const
{
    return m_IsSupported ? GKLocalPlayer::localPlayer().alias : std::string();
}

std::string GcLocalUser::GetUserID() const
{
    return m_IsSupported ? GKLocalPlayer::localPlayer().playerID : std::string();
}

bool GcLocalUser::GetIsUnderage() const
{
    return m_IsSupported && GKLocalPlayer::localPlayer().isUnderage();
}

// Swaps the handle that keeps the image alive for the script runtime. The old handle is freed, and
// a null image leaves 0, meaning none.
void GcLocalUser::SetUserImage(ScriptingObject* image)
{
    uint32_t handle = m_UserImage;
    m_UserImage = 0;
    if (handle != 0)
        scripting_gchandle_free(handle);
    m_UserImage = image != nullptr ? scripting_gchandle_new(image) : 0;
}

ScriptingObject* GcLocalUser::GetUserImage()
{
    const bool authenticated = GetAuthenticated();
    if (authenticated && m_UserImage != 0)
        return scripting_gchandle_get_target(m_UserImage);
    if (authenticated)
    {
        // Signed in but without a photo yet: an empty image is stored as the user's own, and a
        // later SetUserImage replaces it.
        SetUserImage(CreateEmptyUserImage());
        return scripting_gchandle_get_target(m_UserImage);
    }
    // Not authenticated: one empty image serves every call.
    if (m_EmptyImage == 0)
        m_EmptyImage = scripting_gchandle_new(CreateEmptyUserImage());
    return scripting_gchandle_get_target(m_EmptyImage);
}

void GcLocalUser::LoadFriends()
{
    if (!GetAuthenticated())
    {
        InvokeGameCenterCallback("TriggerFriendsCallbackWrapper", 0);
        return;
    }
    GKLocalPlayer::localPlayer().loadFriendsWithCompletionHandler([](const std::vector<std::string>* ids, const GKError*) {
        // Friends arrive as ids only, so a second request turns them into players. A null list
        // becomes an empty one, which ends the load at once.
        LoadUsersWithCondition(ids != nullptr ? *ids : std::vector<std::string>(), kLoadFriends);
    });
}

void GcLocalUser::LoadUsers(ScriptingArray* userIds)
{
    LoadUsers(ScriptingArrayToStrings(userIds));
}

void GcLocalUser::LoadUsers(const std::vector<std::string>& userIds)
{
    LoadUsersWithCondition(userIds, kLoadUsers);
}
} // namespace GameCenter
