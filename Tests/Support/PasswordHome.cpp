// Preloaded into a program (LD_PRELOAD), answers the password database's entries with the home
// folder QUARN_TEST_PASSWORD_HOME names, so that a check sees in a folder of its own what a program
// writes into the account's home: the GL driver, for one, keeps its shader cache there when no
// variable names a folder, whatever HOME says.

#include <dlfcn.h>
#include <pwd.h>

#include <cstdlib>
#include <string>

namespace
{
template <class Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

passwd* Rehomed(passwd* entry)
{
    static const std::string home = [] {
        const char* value = std::getenv("QUARN_TEST_PASSWORD_HOME");
        return std::string(value ? value : "");
    }();
    if (entry != nullptr && !home.empty())
        entry->pw_dir = const_cast<char*>(home.c_str());
    return entry;
}
} // namespace

extern "C" passwd* getpwuid(uid_t uid)
{
    static const auto next = Next<passwd* (*)(uid_t)>("getpwuid");
    return Rehomed(next(uid));
}

extern "C" passwd* getpwnam(const char* name)
{
    static const auto next = Next<passwd* (*)(const char*)>("getpwnam");
    return Rehomed(next(name));
}

extern "C" int getpwuid_r(uid_t uid, passwd* entry, char* buffer, size_t size, passwd** result)
{
    static const auto next = Next<int (*)(uid_t, passwd*, char*, size_t, passwd**)>("getpwuid_r");
    const int error = next(uid, entry, buffer, size, result);
    if (error == 0)
        Rehomed(*result);
    return error;
}

extern "C" int getpwnam_r(const char* name, passwd* entry, char* buffer, size_t size, passwd** result)
{
    static const auto next = Next<int (*)(const char*, passwd*, char*, size_t, passwd**)>("getpwnam_r");
    const int error = next(name, entry, buffer, size, result);
    if (error == 0)
        Rehomed(*result);
    return error;
}
