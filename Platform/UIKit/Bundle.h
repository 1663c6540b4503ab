#pragma once
// The main bundle: its folder, resource lookup, the information property list ("Info.plist" in
// the folder, read once per folder) and interface files.

#include <memory>
#include <string>
#include <vector>
#include "Platform/UIKit/PropertyList.h"

class UIView;

class NSBundle
{
public:
    static NSBundle& MainBundle();

    const std::string& BundlePath() const { return m_Path; }
    // Tests and the host point the bundle at a folder; the property list is read again.
    void SetBundlePath(const std::string& path);

    // "<folder>/<name>.<type>" when that file exists, else empty.
    std::string PathForResource(const std::string& name, const std::string& type) const;

    // The information property list's root dictionary (empty when the file is missing or
    // malformed; a malformed file is reported once on standard error).
    const PlistValue& InfoDictionary();
    const PlistValue* ObjectForInfoDictionaryKey(const std::string& key);

    // The top-level views of the interface file "<name>.nib" (or ".xib"): one plain view when
    // the file exists, none otherwise.
    std::vector<std::shared_ptr<UIView>> LoadNibNamed(const std::string& name) const;

private:
    std::string m_Path = ".";
    bool m_InfoLoaded = false;
    PlistValue m_Info;
};
