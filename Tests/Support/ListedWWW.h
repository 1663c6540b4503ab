#pragma once
// The device's web transfers, each listed while it lives, so a run on the manual clock knows when one
// is under way and waits for the main queue instead of a clock:
//
//     WWW::SetPlatformFactory(&ListedWWW::Make);
//     while (server.Requests().size() < count || !ListedWWW::Live().empty())
//     {
//         if (ListedWWW::AnyUnderWay() && PendingMainQueueBlocks() == 0)
//             WaitForMainQueueBlocks();
//         RunMainQueueOnce();
//         RunFrames(1);
//     }

#include <set>
#include <string>

#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"

class ListedWWW final : public iPhoneWWW
{
public:
    ListedWWW(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion, unsigned int crc);
    ~ListedWWW() override;

    static std::set<ListedWWW*>& Live();
    // How many were made, and their addresses, each followed by a space.
    static int& Made();
    static std::string& Urls();
    static WWW* Make(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion,
                     unsigned int crc);
    static bool AnyUnderWay();
};
