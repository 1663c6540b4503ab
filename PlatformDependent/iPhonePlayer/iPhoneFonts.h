#pragma once

// The system font table: for each system version range, the family, style and flags FreeType
// reports for each face of the system's font files, so that building the system font map need not
// open the files the table lists. Keyed by file name without folder and extension, then face index.

#include <map>
#include <string>

struct QuarnFontInfo
{
    const char* family;
    const char* style;
    unsigned styleFlags; // 1 italic, 2 bold
    unsigned faceFlags;  // bit 0: scalable
};

typedef std::map<std::string, std::map<int, QuarnFontInfo> > FontMetadataTable;

// Fills an empty table with the rows of the running system's variant (chosen by the shell's
// version flags); a table that holds rows is left as it is. With no flag set it stays empty.
void InitFontMetadataPreset(FontMetadataTable& table);
// table[fileName][faceIndex] = the four values, replacing what was there.
void AddMetadataItem(FontMetadataTable& table, const char* fileName, int faceIndex, const char* family, const char* style,
                     unsigned styleFlags, unsigned faceFlags);
