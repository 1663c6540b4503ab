#pragma once
// Names scripts give to controls (GUI.SetNextControlName): name to control id and window id.

#include <map>
#include <string>

class NamedKeyControlList
{
public:
    struct NamedControl
    {
        int ID;
        int windowID;
    };

    void AddNamedControl(const std::string& name, int id, int windowID) { m_NamedControls[name] = NamedControl{id, windowID}; }
    // The entry of that name, or null.
    const NamedControl* GetNamedControl(const std::string& name) const
    {
        auto it = m_NamedControls.find(name);
        return it != m_NamedControls.end() ? &it->second : nullptr;
    }
    int GetCount() const { return int(m_NamedControls.size()); }

private:
    std::map<std::string, NamedControl> m_NamedControls;
};
