#pragma once
// A PNG file read back with libpng as stored: size, colour type, bit depth and rows top first.

#include <cstdint>
#include <string>
#include <vector>

struct PNGFile
{
    bool read = false;
    int width = 0, height = 0;
    int colorType = -1, bitDepth = 0;
    std::vector<uint8_t> rgb; // rows top first, as stored
};

PNGFile ReadPNG(const std::string& path);
