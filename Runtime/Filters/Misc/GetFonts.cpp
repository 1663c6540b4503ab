/*
 * Finds the system's font files, reads the family, style and flags of their faces and maps each
 * scalable face's key to its file and index. ReadFontFiles drives this: GetFontPaths lists the
 * files, and GetFontMetadata answers from the preset table or else opens the file with FreeType,
 * for which the library must already exist. The folder list, table and fallbacks live in one
 * manager object made on demand. The map is separate, with its own StaticDestroy.
 */
#include "Runtime/Filters/Misc/GetFonts.h"

#include <set>

#include "Runtime/Filters/Misc/FontFileCheck.h"
#include "Runtime/Filters/Misc/FreeTypeMemory.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformInfo.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct FontsManager
{
    std::vector<std::string> fontDirs;
    FontMetadataTable table;
    FontNames fallbacks;
};

FontsManager* gFontsManager = nullptr;
SystemFontMap* gSystemFontMap = nullptr;

FontsManager& Manager()
{
    // Tolerates use outside Font's initialisation (tools that never start the class).
    if (gFontsManager == nullptr)
        GetFontsManager::StaticInitialize();
    return *gFontsManager;
}

const char* const kFallbackFamilies[] = {
    "Arial",    "Arial Unicode MS",          "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",      "MS Gothic",
    "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic",          ".LastResort",     "LastResort",
};

// Indexed by the low two bits of a key's style, so bit 0 is bold and bit 1 italic. FreeType's raw
// flags have these two the other way round and cannot index it.
const char* const kCanonicalStyleNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};

bool IsFontFile(const std::string& path)
{
    const std::string extension = ToLower(GetPathNameExtension(path));
    return extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont";
}
} // namespace

void GetFontsManager::StaticInitialize()
{
    if (gFontsManager == nullptr)
        gFontsManager = QUARN_NEW(FontsManager, kMemFont);
}

void GetFontsManager::StaticDestroy()
{
    if (gFontsManager != nullptr)
        QUARN_DELETE(gFontsManager, kMemFont);
}

FontMetadataTable& GetFontsManager::GetFontMetadataTable()
{
    return Manager().table;
}

void GetFontPaths(std::vector<std::string>& paths)
{
    paths.clear();
    std::vector<std::string>& dirs = Manager().fontDirs;
    dirs.clear();
    if (const char** list = iphone::GetFontDirs())
        for (; *list != nullptr; ++list)
            dirs.push_back(*list);
    for (const std::string& dir : dirs)
    {
        // The set yields names in sorted order, which makes the result repeatable. That matters
        // because ReadFontFiles lets the order decide between faces with the same key.
        std::set<std::string> entries;
        if (!GetFolderContentsAtPath(dir, entries))
            continue;
        for (const std::string& entry : entries)
            if (IsFontFile(entry))
                paths.push_back(entry);
    }
}

bool GetFontMetadataPreset(const std::string& fileName, std::string& family, std::string& style, unsigned& styleFlags,
                           unsigned& faceFlags, int faceIndex, int* numFaces, bool* found)
{
    FontMetadataTable& table = Manager().table;
    InitFontMetadataPreset(table);
    FontMetadataTable::const_iterator file = table.find(fileName);
    // A file listed without faces counts as unlisted, which also keeps rbegin below valid.
    if (file == table.end() || file->second.empty())
        return false;
    // The highest listed index plus one, not the number of rows: faces 0 and 2 give 3.
    if (numFaces != nullptr)
        *numFaces = file->second.rbegin()->first + 1;
    std::map<int, QuarnFontInfo>::const_iterator face = file->second.find(faceIndex);
    const bool listed = face != file->second.end();
    if (listed)
    {
        family = face->second.family;
        style = face->second.style;
        styleFlags = face->second.styleFlags;
        faceFlags = face->second.faceFlags;
    }
    if (found != nullptr)
        *found = listed;
    return true;
}

bool GetFontMetadata(const std::string& path, std::string& family, std::string& style, unsigned& styleFlags,
                     unsigned& faceFlags, int faceIndex, int* numFaces)
{
    // The table is keyed by the bare name: "Fonts/Arial.ttf" is looked up as "Arial".
    const std::string fileName = DeletePathNameExtension(GetLastPathNameComponent(path));
    bool found = false;
    // A listed file is settled here. If the face is missing from its rows the result is false, and
    // FreeType is not tried.
    if (GetFontMetadataPreset(fileName, family, style, styleFlags, faceFlags, faceIndex, numFaces, &found))
        return found;
    FT_Face face = nullptr;
    if (!FontTablesWithinFile(path, faceIndex) ||
        FT_New_Face(GetFreeTypeLibrary(), path.c_str(), faceIndex, &face) != 0)
        return false;
    // FreeType's count is a long, which can be wider than int, so it is capped before the cast.
    if (numFaces != nullptr)
        *numFaces = face->num_faces > 0x7FFFFFFF ? 0x7FFFFFFF : int(face->num_faces);
    bool result = false;
    // A face without a family name has no usable key and is refused, though numFaces has been set
    // by then.
    if (face->family_name != nullptr)
    {
        family = face->family_name;
        style = face->style_name != nullptr ? face->style_name : "";
        styleFlags = unsigned(face->style_flags);
        faceFlags = unsigned(face->face_flags);
        result = true;
    }
    // The names belong to the face, so they have to be copied into the strings before this call.
    FT_Done_Face(face);
    return result;
}

void ReadFontFiles()
{
    // Frees the previous map, so pointers obtained earlier from DynamicFontMap::Get no longer
    // hold.
    DynamicFontMap::StaticDestroy();
    gSystemFontMap = QUARN_NEW(SystemFontMap, kMemFont);
    std::vector<std::string> paths;
    GetFontPaths(paths);
    for (const std::string& path : paths)
    {
        // Starts at 1 so that face 0 is tried. That call then stores the real count, and a
        // collection of three goes on to faces 1 and 2.
        int numFaces = 1;
        for (int j = 0; j < numFaces; ++j)
        {
            std::string family, style;
            unsigned styleFlags = 0, faceFlags = 0;
            // A face that cannot be read ends the file: a collection's count comes from the file.
            if (!GetFontMetadata(path, family, style, styleFlags, faceFlags, j, &numFaces))
                break;
            if ((faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            const FontRef key(family, StyleBitsFromFaceFlags(long(styleFlags)));
            OSFont place;
            place.path = path;
            place.index = j;
            SystemFontMap::iterator it = gSystemFontMap->find(key);
            if (it == gSystemFontMap->end())
                gSystemFontMap->emplace(key, place);
            else if ((it->second.path != path || it->second.index != j) && style == kCanonicalStyleNames[key.style & 3])
                it->second = place;
        }
    }
}

FontNames& GetFallbacks()
{
    FontNames& fallbacks = Manager().fallbacks;
    if (fallbacks.empty())
        for (const char* family : kFallbackFamilies)
            fallbacks.push_back(QuarnStr(family));
    return fallbacks;
}

SystemFontMap* DynamicFontMap::Get()
{
    return gSystemFontMap;
}

void DynamicFontMap::StaticDestroy()
{
    if (gSystemFontMap != nullptr)
        QUARN_DELETE(gSystemFontMap, kMemFont);
}
