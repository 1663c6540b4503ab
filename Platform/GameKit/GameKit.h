#pragma once
// Our stand-in for the platform's game service: a local player, other players with photos, looked
// up by id, and friends. Everything lives in memory (GameKitService); completion handlers run on
// threads of the service's own, or wait until a test releases them.
//
// Implements: class lookup by name, authentication, the local player's properties, friend ids,
// players by id, player photos (PNG bytes), scripted failures.
// Does not implement: a network, achievements, leaderboards, view controllers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GKError
{
    std::string localizedDescription;
};

// A decoded photo as the platform hands it over: its size in points and its PNG encoding.
struct GKImage
{
    float width = 0.0F;
    float height = 0.0F;
    std::vector<uint8_t> png;
};
// The image's PNG encoding (empty for a null image).
const std::vector<uint8_t>& GKImagePNGRepresentation(const GKImage* image);

// Whether the framework loads and a class of that name exists in it ("GKLocalPlayer", ...).
bool GKLoadFramework();
bool GKClassExists(const char* name);

enum
{
    GKPhotoSizeSmall = 0,
    GKPhotoSizeNormal = 1
};

class GKPlayer
{
public:
    typedef std::function<void(std::shared_ptr<GKImage>, const GKError*)> PhotoHandler;
    typedef std::vector<std::shared_ptr<GKPlayer>> PlayerList;
    typedef std::function<void(const PlayerList*, const GKError*)> PlayersHandler;

    virtual ~GKPlayer() = default;
    std::string playerID;
    std::string alias;
    bool isFriend = false;

    void loadPhotoForSize(int size, PhotoHandler handler) const;
    // Players the service knows among the ids (unknown ids are left out).
    static void loadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersHandler handler);
};

class GKLocalPlayer : public GKPlayer
{
public:
    typedef std::function<void(const std::vector<std::string>*, const GKError*)> FriendsHandler;

    static GKLocalPlayer& localPlayer();
    bool isAuthenticated() const;
    bool isUnderage() const;
    void authenticateWithCompletionHandler(std::function<void(const GKError*)> handler);
    void loadFriendsWithCompletionHandler(FriendsHandler handler);
};

// What tests script: the service's data, failures and when completion handlers run.
namespace GameKitService
{
struct PlayerRecord
{
    std::string id;
    std::string alias;
    bool isFriend = false;
    bool photoFails = false;
    GKImage photo;
};

// Forgets every player and setting; completions still held are dropped unrun.
void Reset();
void SetAvailable(bool available);
// The local player and whether authentication succeeds.
void SetLocalPlayer(const PlayerRecord& player, bool underage, bool authenticatesOnRequest);
void SetAuthenticated(bool authenticated);
void AddPlayer(const PlayerRecord& player);
// Makes the named request fail with the text ("loadPlayers", "loadFriends", "authenticate").
void SetFailure(const std::string& request, const std::string& description);
// How many times a request was made ("loadPlayers", "loadFriends", "authenticate", "loadPhoto").
int RequestCount(const std::string& request);

// While held, completions wait in request order until released; otherwise each runs at once on a
// new thread.
void HoldCompletions(bool hold);
size_t PendingCompletions();
// Runs the held completions of the given positions one after another, each on a new thread.
void CompleteInOrder(const std::vector<size_t>& order);
// Starts every held completion on its own thread at the same moment and waits for all.
void CompleteAllAtOnce();
// Waits for the threads of completions that are running.
void WaitForCompletions();
} // namespace GameKitService
