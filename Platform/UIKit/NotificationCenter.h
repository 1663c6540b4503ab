#pragma once
// The platform's notification centre: observers register for a name (and optionally one
// sender), posts reach them synchronously on the posting thread in registration order.
//
// Implements: the default centre, add/remove observer, post with object and user info.
// Does not implement: queues, coalescing, distributed notifications.

#include <functional>
#include <string>
#include <vector>

struct NSNotification
{
    std::string name;
    const void* object = nullptr;
    const void* userInfo = nullptr;
};

class NSNotificationCenter
{
public:
    typedef std::function<void(const NSNotification&)> Callback;

    static NSNotificationCenter& DefaultCenter();

    // `sender` null observes every sender of `name`.
    void AddObserver(const void* observer, const std::string& name, const void* sender, Callback callback);
    // An empty name removes every registration of the observer.
    void RemoveObserver(const void* observer, const std::string& name = std::string());
    void Post(const std::string& name, const void* object = nullptr, const void* userInfo = nullptr);

    size_t ObserverCount(const std::string& name) const;

private:
    struct Entry
    {
        const void* observer;
        std::string name;
        const void* sender;
        Callback callback;
        unsigned serial;
    };
    std::vector<Entry> m_Entries;
    unsigned m_NextSerial = 0;
};
