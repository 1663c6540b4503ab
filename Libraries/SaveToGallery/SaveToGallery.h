// The game's native gallery entry point: the screenshot code calls it with an image file's path.
#pragma once

extern "C" {
// Saves nothing and answers 1 (saved). The screenshot code tries a bounded number of times.
int saveToGallery(const char* path);
}

namespace SaveToGallery
{
// Puts saveToGallery in the run time's table, where the scripts bind it.
void RegisterNativeFunctions();
} // namespace SaveToGallery
