/*
 * Builds two mirrored maps, code to name and name to code, and answers lookups from them. Set-up
 * fills the code map range by range and derives the name map from the finished result, so an added
 * key needs only one entry. Before set-up and after clean-up both pointers are null and lookups
 * report no key. Nothing here locks, so set-up and clean-up must not overlap lookups on other
 * threads.
 */
#include "Runtime/Input/KeyNames.h"

#include <cstdio>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
typedef std::map<int, std::string, std::less<int>, stl_allocator<std::pair<const int, std::string>, kMemResourceId> > CodeTable;
typedef std::map<std::string, int, std::less<std::string>, stl_allocator<std::pair<const std::string, int>, kMemResourceId> > NameTable;

CodeTable* gCodes = nullptr;
NameTable* gNames = nullptr;

void Add(int code, const std::string& name)
{
    (*gCodes)[code] = name;
}

void AddRange(int first, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        Add(first + i, names[i]);
}

// A format with a single %d ignores b, which snprintf permits. Text beyond 63 characters would be
// cut.
std::string Numbered(const char* format, int a, int b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
} // namespace

void SetupKeyNameMapping()
{
    if (gCodes != nullptr)
        return;
    gCodes = QUARN_NEW(CodeTable, kMemResource);
    gNames = QUARN_NEW(NameTable, kMemResource);

    const int controlCodes[] = {8, 9, 12, 13, 19, 27, 32, 127};
    const char* const controlNames[] = {"backspace", "tab", "clear", "return", "pause", "escape", "space", "delete"};
    for (int i = 0; i < 8; ++i)
        Add(controlCodes[i], controlNames[i]);
    // Punctuation, digits and lower-case letters name themselves.
    for (int c = 33; c <= 122; ++c)
        if (c != 37 && (c <= 64 || c >= 91))
            Add(c, std::string(1, char(c)));
    for (int c = 160; c <= 255; ++c)
        Add(c, Numbered("world %d", c - 160));
    for (int c = 256; c <= 265; ++c)
        Add(c, Numbered("[%d]", c - 256));
    const char* const keypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"};
    // The count must match the array: seven names from 266 end at 272, so navigation starts at
    // 273.
    AddRange(266, keypad, 7);
    const char* const navigation[] = {"up", "down", "right", "left", "insert", "home", "end", "page up", "page down"};
    AddRange(273, navigation, 9);
    for (int c = 282; c <= 296; ++c)
        Add(c, Numbered("f%d", c - 281));
    const char* const modifiers[] = {"numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl",
                                     "left ctrl", "right alt", "left alt", "right cmd", "left cmd", "left super",
                                     "right super", "alt gr", "compose", "help", "print screen", "sys req",
                                     "break", "menu", "power", "euro", "undo"};
    // Twenty-three names from 300 end at 322, just below the first mouse code.
    AddRange(300, modifiers, 23);
    for (int c = kMouseButtonKey0; c <= 329; ++c)
        Add(c, Numbered("mouse %d", c - kMouseButtonKey0));
    for (int b = 0; b < 20; ++b)
        Add(kJoystickButtonKey0 + b, Numbered("joystick button %d", b));
    // Joystick 2 button 5 becomes 330 + 40 + 5 = 375; joystick 11 button 19 ends the range at 569.
    for (int j = 1; j <= 11; ++j)
        for (int b = 0; b < 20; ++b)
            Add(kJoystickButtonKey0 + 20 * j + b, Numbered("joystick %d button %d", j, b));

    // Runs after every Add. Codes come in ascending order, so the highest code would win a
    // repeated name.
    for (const auto& [code, name] : *gCodes)
        (*gNames)[name] = code;
}

void CleanupKeyNameMapping()
{
    QUARN_DELETE(gCodes, kMemResource);
    QUARN_DELETE(gNames, kMemResource);
    // Null lets the next set-up run again and keeps lookups off the freed maps.
    gCodes = nullptr;
    gNames = nullptr;
}

int StringToKey(const std::string& name)
{
    if (gNames == nullptr)
        return 0;
    auto it = gNames->find(name);
    return it != gNames->end() ? it->second : 0;
}

std::string KeyToString(int code)
{
    if (gCodes == nullptr)
        return std::string();
    auto it = gCodes->find(code);
    return it != gCodes->end() ? it->second : std::string();
}

int GetKeyNameCount()
{
    // Gaps such as 65 to 90 and 297 to 299 have no entry, so set-up leaves 478, not kKeyCodeCount.
    return gCodes != nullptr ? int(gCodes->size()) : 0;
}
