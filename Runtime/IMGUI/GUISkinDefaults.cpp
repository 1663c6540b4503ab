#include "Runtime/IMGUI/GUISkinDefaults.h"

#include <mutex>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
// Slot 0 holds the built-in skin; slots 1 and 2 stay empty.
PPtr<MonoBehaviour> s_BuiltinSkins[3];
std::once_flag s_BuiltinSkinsOnce;
} // namespace

MonoBehaviour* GetBuiltinSkin(int skinMode)
{
    std::call_once(s_BuiltinSkinsOnce, [] {
        for (PPtr<MonoBehaviour>& slot : s_BuiltinSkins)
            slot = PPtr<MonoBehaviour>();
    });
    // Re-resolved on every call: an unloaded skin is loaded again.
    if (static_cast<MonoBehaviour*>(s_BuiltinSkins[0]) == nullptr)
        s_BuiltinSkins[0] = dynamic_pptr_cast<MonoBehaviour>(
            GetBuiltinResourceManager().GetResource(ClassID_MonoBehaviour, "GameSkin/GameSkin.guiskin"));
    if (skinMode < 0 || skinMode > 2)
        return nullptr;
    return s_BuiltinSkins[skinMode];
}

MonoBehaviour* GetDefaultSkin(int)
{
    return GetBuiltinSkin(0);
}
