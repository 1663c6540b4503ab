#pragma once

// System fonts: the font files of the system's font folders, the metadata of their faces (from the
// system font table when it lists the file, else through FreeType), the process-wide map from a face
// key to the file and face that hold it, and the fallback families tried for characters no named
// font has. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "PlatformDependent/iPhonePlayer/iPhoneFonts.h"

// The place of a system face.
struct OSFont
{
    std::string path;
    int index = 0;
};

typedef std::map<FontRef, OSFont> SystemFontMap;

namespace GetFontsManager
{
// The font folder list, the system font table and the fallback family list (Font's class
// initialisation and clean-up).
void StaticInitialize();
void StaticDestroy();
// The system font table (tests add rows to it).
FontMetadataTable& GetFontMetadataTable();
}

// The system's font files (ttf, ttc, otf, dfont, any case), folder by folder, by name within one.
void GetFontPaths(std::vector<std::string>& paths);
// The metadata of one face: from the table when it lists the file (the file is not opened), else
// from FreeType. numFaces receives the file's face count whenever it is known.
bool GetFontMetadata(const std::string& path, std::string& family, std::string& style, unsigned& styleFlags,
                     unsigned& faceFlags, int faceIndex, int* numFaces);
// The table's answer: true when it lists the file, with `found` telling whether it lists the face.
bool GetFontMetadataPreset(const std::string& fileName, std::string& family, std::string& style, unsigned& styleFlags,
                           unsigned& faceFlags, int faceIndex, int* numFaces, bool* found);
// Builds the system font map from every face of every font file.
void ReadFontFiles();
// The fallback families, filled on first use.
FontNames& GetFallbacks();

namespace DynamicFontMap
{
// The system font map; null until ReadFontFiles built it.
SystemFontMap* Get();
void StaticDestroy();
}
