// Tandrel.ReviewManager opens the game's store page, where the player rates the game; its link also
// ends the share text. Tandrel.AnalyticsManager starts the analytics client with the project id and
// sends the game's custom events.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace Tandrel
{
class ReviewManager : public GameBehaviour
{
    OXBIND_CLASS(ReviewManager, GameBehaviour)
public:
    Ref<System::String> iosUrl = System::String::New("https://apps.apple.com/app/id1000000001?mt=8");
    Ref<System::String> androidUrl = System::String::New("https://play.google.com/store/apps/details?id=com.tandrel.game");

    Ref<System::String> get_URL() { return iosUrl; }
    void Review();
};

class AnalyticsManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(AnalyticsManager, QuarnEngine::MonoBehaviour)
public:
    // Logs the name (not the data) and hands both to the analytics client; its answer is not used.
    static void CustomEvent(Ref<System::String> customEventName,
                            Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> eventData);

private:
    Ref<System::String> quarnAnalitycsProjectId;

    void Start();
};
} // namespace Tandrel
