#pragma once
// What the check of a constant read from an asset found wrong, worded for the reader's error
// message. Constants are checked once where they are read, so that evaluation can trust every index
// they hold.
namespace kinetra
{
struct ValidationError
{
    char m_Text[192] = {};

    bool IsSet() const { return m_Text[0] != '\0'; }
    // printf-style; the first fault found stays.
    void Set(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
} // namespace kinetra
