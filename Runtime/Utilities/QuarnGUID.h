#pragma once
// 128-bit globally unique identifier; all zero means none.

#include <string>

struct QuarnGUID
{
    unsigned int data[4];

    QuarnGUID() : data{0, 0, 0, 0} {}
    QuarnGUID(unsigned a, unsigned b, unsigned c, unsigned d) : data{a, b, c, d} {}

    // A new random (version 4) identifier; the words are read from its 16 bytes in order,
    // little-endian.
    void Init();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    friend bool operator==(const QuarnGUID& a, const QuarnGUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
};

enum { kGUIDStringLength = 32 };

// 32 lower-case hexadecimal characters, no terminating zero; each word least significant
// nibble first.
void GUIDToString(const QuarnGUID& guid, char* out);
std::string GUIDToString(const QuarnGUID& guid);

// Fills 16 bytes from the system's random source.
typedef void (*UUIDByteSource)(unsigned char bytes[16]);
UUIDByteSource SetUUIDByteSource(UUIDByteSource source);
