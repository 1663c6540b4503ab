#include "Platform/UIKit/NotificationCenter.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::DefaultCenter()
{
    static NSNotificationCenter center;
    return center;
}

void NSNotificationCenter::AddObserver(const void* observer, const std::string& name, const void* sender, Callback callback)
{
    m_Entries.push_back(Entry{observer, name, sender, std::move(callback), m_NextSerial++});
}

void NSNotificationCenter::RemoveObserver(const void* observer, const std::string& name)
{
    std::erase_if(m_Entries, [&](const Entry& e) { return e.observer == observer && (name.empty() || e.name == name); });
}

void NSNotificationCenter::Post(const std::string& name, const void* object, const void* userInfo)
{
    // Observers may add or remove registrations while being called: walk a snapshot, and skip
    // entries removed meanwhile.
    std::vector<unsigned> serials;
    for (const Entry& e : m_Entries)
        if (e.name == name && (e.sender == nullptr || e.sender == object))
            serials.push_back(e.serial);
    const NSNotification notification{name, object, userInfo};
    for (unsigned serial : serials)
    {
        auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.serial == serial; });
        if (it == m_Entries.end())
            continue;
        Callback callback = it->callback;
        callback(notification);
    }
}

size_t NSNotificationCenter::ObserverCount(const std::string& name) const
{
    return size_t(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.name == name; }));
}
