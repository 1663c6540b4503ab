#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything
// in it afterwards. Its own clean-up does not use the code under test.

#include <filesystem>
#include <stdlib.h>
#include <string>

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-test-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        m_Path = made ? std::string(made) : std::string();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};
