/*
 * Fills the font metadata table from a fixed list of rows. InitFontMetadataPreset turns the
 * shell's version flags into one variant bit and passes each row whose mask contains that bit to
 * AddMetadataItem. A file and face pair may occur in several rows, but their masks do not overlap,
 * so at most one of them applies on a given system.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneFonts.h"

#include "Classes/SystemVersion.h"

namespace
{
// The system version ranges the table has a variant for.
enum Variant
{
    k5x = 1 << 0,
    k6x = 1 << 1,
    k7x = 1 << 2,
    k80x = 1 << 3,
    k81x = 1 << 4,
    k82 = 1 << 5,
    // All six bits, 63; kAll & ~k7x is then 59, every variant but k7x.
    kAll = k5x | k6x | k7x | k80x | k81x | k82,
};

struct Row
{
    unsigned variants;
    // Forms the key together with faceIndex: the _H_Helvetica rows share one file name and differ
    // in index, 0 to 7.
    const char* fileName;
    int faceIndex;
    QuarnFontInfo info;
};

// Face flags: scalable, SFNT, horizontal metrics and hinter (2073), with kerning (2137), with
// vertical metrics (2105), fixed width (2079).
const Row kRows[] = {
    {kAll, "Arial", 0, {"Arial", "Regular", 0, 2137}},
    {kAll, "ArialBold", 0, {"Arial", "Bold", 2, 2137}},
    {kAll, "ArialItalic", 0, {"Arial", "Italic", 1, 2137}},
    {kAll, "ArialBoldItalic", 0, {"Arial", "Bold Italic", 3, 2137}},
    {kAll, "CourierNew", 0, {"Courier New", "Regular", 0, 2079}},
    {kAll, "AcademyEngraved", 0, {"Academy Engraved LET", "Plain", 0, 2073}},
    {kAll, "AppleGothic", 0, {"AppleGothic", "Regular", 0, 537}},
    {kAll, "Fallback", 0, {".PhoneFallback", "Regular", 0, 2073}},
    {kAll, "LastResort", 0, {".LastResort", "Regular", 0, 2073}},
    {k5x | k6x | k7x, "AppleSDGothicNeoBold", 0, {"Apple SD Gothic Neo", "Bold", 0, 57}},
    {k6x | k7x | k80x | k81x, "_H_Helvetica", 0, {"Helvetica", "Regular", 0, 2073}},
    {k6x | k7x | k80x | k81x, "_H_Helvetica", 1, {"Helvetica", "Bold", 2, 2073}},
    {k6x | k7x | k80x | k81x, "_H_Helvetica", 2, {"Helvetica", "Oblique", 1, 2073}},
    {k6x | k7x | k80x | k81x, "_H_Helvetica", 3, {"Helvetica", "Bold Oblique", 3, 2073}},
    {k6x | k7x | k80x | k81x, "_H_Helvetica", 4, {"Helvetica", "Light", 0, 2137}},
    {k6x | k7x | k80x | k81x, "_H_Helvetica", 5, {"Helvetica", "Light Oblique", 1, 2137}},
    {k6x | k7x | k80x | k81x, "_H_Helvetica", 6, {".Helvetica Light", "Regular", 0, 2137}},
    {k6x | k7x | k80x | k81x, "_H_Helvetica", 7, {".Helvetica Light", "Oblique", 1, 2137}},
    {kAll & ~k7x, "STHeiti-Light", 0, {"Heiti TC", "Light", 0, 2105}},
    {k7x, "STHeiti-Light", 0, {".HeitiUI TC", "Light", 0, 2105}},
    {k7x | k81x | k82, "Keycaps", 0, {".Keycaps", "Keys", 2, 2137}},
    {k80x, "Keycaps", 0, {".Keycaps", "Keys", 0, 2137}},
    {k5x, "AppleColorEmoji", 0, {"Apple Color Emoji", "Regular", 0, 2105}},
    {k6x | k7x | k80x | k81x, "AppleColorEmoji@2x", 0, {"Apple Color Emoji", "Regular", 0, 2105}},
    {k82, "AppleColorEmoji_1x", 0, {"Apple Color Emoji", "Regular", 0, 2105}},
    {k82, "AppleColorEmoji_2x", 0, {"Apple Color Emoji", "Regular", 0, 2105}},
};

// The first variant whose flag is set, newest first; 0 with none.
unsigned RunningVariant()
{
    // The flags are cumulative, so the order decides: on 8.1 the flags from 5.0 up to 8.1 are all
    // set, and only testing from the newest down yields k81x.
    if (_ios82orNewer)
        return k82;
    if (_ios81orNewer)
        return k81x;
    if (_ios80orNewer)
        return k80x;
    if (_ios70orNewer)
        return k7x;
    if (_ios60orNewer)
        return k6x;
    if (_ios50orNewer)
        return k5x;
    return 0;
}
} // namespace

void AddMetadataItem(FontMetadataTable& table, const char* fileName, int faceIndex, const char* family, const char* style,
                     unsigned styleFlags, unsigned faceFlags)
{
    // The lookups create missing entries. The file name is copied into the key, but family and
    // style stay bare pointers, so their text must outlive the table, as the literals in kRows do.
    table[fileName][faceIndex] = QuarnFontInfo{family, style, styleFlags, faceFlags};
}

void InitFontMetadataPreset(FontMetadataTable& table)
{
    if (!table.empty())
        return;
    const unsigned variant = RunningVariant();
    // On 8.2 the variant is 32: the Keycaps row with mask 4 + 16 + 32 = 52 is taken, the one with
    // mask 8 skipped.
    for (const Row& row : kRows)
        if ((row.variants & variant) != 0)
            AddMetadataItem(table, row.fileName, row.faceIndex, row.info.family, row.info.style, row.info.styleFlags,
                            row.info.faceFlags);
}
