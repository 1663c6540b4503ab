#pragma once
// The application bundle's launch-screen setting, which the shell's splash reads through
// QuarnGetLaunchScreenXib.

namespace iphone
{
// The information list's "UILaunchStoryboardName" text, or null when it has none (or a value that is
// not a text). Read at the first call only: the bundle does not change while the application runs.
const char* GetLaunchScreenXib();
} // namespace iphone
