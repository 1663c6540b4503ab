/*
 * Finds resources as regular files under one bundle folder and parses that folder's Info.plist on
 * first request. Setting the path drops the parsed dictionary, so the next key lookup loads from
 * the new folder.
 */
#include "Platform/UIKit/Bundle.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include "Platform/UIKit/View.h"

namespace
{
bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

NSBundle& NSBundle::MainBundle()
{
    static NSBundle bundle;
    return bundle;
}

void NSBundle::SetBundlePath(const std::string& path)
{
    m_Path = path;
    m_InfoLoaded = false;
    m_Info = PlistValue();
}

std::string NSBundle::PathForResource(const std::string& name, const std::string& type) const
{
    // With m_Path "/app", name "Icon" and type "png" this gives "/app/Icon.png"; an empty type
    // adds no dot.
    const std::string path = m_Path + "/" + name + (type.empty() ? "" : "." + type);
    return IsFile(path) ? path : std::string();
}

const PlistValue& NSBundle::InfoDictionary()
{
    if (!m_InfoLoaded)
    {
        // Set before the read, so a missing or malformed file leaves the empty dictionary in place
        // and is not tried again until SetBundlePath.
        m_InfoLoaded = true;
        m_Info = PlistValue();
        m_Info.kind = PlistValue::kDictionary;
        const std::string path = m_Path + "/Info.plist";
        std::ifstream in(path, std::ios::binary);
        if (in)
        {
            std::stringstream text;
            text << in.rdbuf();
            PlistValue root;
            std::string error;
            if (!ParsePropertyList(text.str(), root, error))
                fprintf(stderr, "Info.plist: %s: %s\n", path.c_str(), error.c_str());
            else if (root.kind != PlistValue::kDictionary)
                fprintf(stderr, "Info.plist: %s: the root is not a dictionary\n", path.c_str());
            else
                m_Info = std::move(root);
        }
    }
    return m_Info;
}

const PlistValue* NSBundle::ObjectForInfoDictionaryKey(const std::string& key)
{
    return InfoDictionary().Find(key);
}

std::vector<std::shared_ptr<UIView>> NSBundle::LoadNibNamed(const std::string& name) const
{
    std::vector<std::shared_ptr<UIView>> views;
    // The file's contents are not read: if either form exists the result is one
    // default-constructed view, otherwise an empty vector.
    if (!PathForResource(name, "nib").empty() || !PathForResource(name, "xib").empty())
        views.push_back(std::make_shared<UIView>());
    return views;
}
