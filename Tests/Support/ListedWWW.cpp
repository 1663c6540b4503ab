/*
 * Keeps process-wide records of transfers: the constructor adds the object to the live set and the
 * destructor takes it out, while the count and the address text are left as they are on
 * destruction.
 */
#include "Tests/Support/ListedWWW.h"

ListedWWW::ListedWWW(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion,
                     unsigned int crc)
    : iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion, crc)
{
    Live().insert(this);
    ++Made();
    Urls() += std::string(url) + " ";
}

ListedWWW::~ListedWWW()
{
    Live().erase(this);
}

std::set<ListedWWW*>& ListedWWW::Live()
{
    static std::set<ListedWWW*> s_Live;
    return s_Live;
}

int& ListedWWW::Made()
{
    static int s_Made = 0;
    return s_Made;
}

std::string& ListedWWW::Urls()
{
    static std::string s_Urls;
    return s_Urls;
}

WWW* ListedWWW::Make(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion,
                     unsigned int crc)
{
    return new ListedWWW(url, postData, postLength, headers, cached, cacheVersion, crc);
}

// Also false when finished transfers are still listed, so an empty Live() is the stricter
// condition.
bool ListedWWW::AnyUnderWay()
{
    for (ListedWWW* www : Live())
        if (!www->IsDownloadingDone())
            return true;
    return false;
}
