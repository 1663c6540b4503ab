/*
 * Looks up one text in the main bundle's information list and caches the outcome, a missing entry
 * included.
 */
#include "PlatformDependent/iPhonePlayer/LaunchScreen.h"

#include <optional>
#include <string>

#include "Platform/UIKit/Bundle.h"

namespace iphone
{
const char* GetLaunchScreenXib()
{
    static const std::optional<std::string> s_Name = []() -> std::optional<std::string> {
        const PlistValue* value = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UILaunchStoryboardName");
        if (value == nullptr || value->kind != PlistValue::kString)
            return std::nullopt;
        return value->text;
    }();
    // Points into the static string, so the caller must not free it.
    return s_Name ? s_Name->c_str() : nullptr;
}
} // namespace iphone
