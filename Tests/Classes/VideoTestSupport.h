#pragma once
// Reading a texture's pixels back through a framebuffer of the current context.

#include <cstdint>
#include <vector>

namespace QuarnTest
{
// RGBA, rows bottom first.
std::vector<uint8_t> ReadTexture(unsigned texture, int width, int height);
} // namespace QuarnTest
