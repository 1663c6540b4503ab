// The game's native gallery entry point: the screenshot code calls it with an image file's path.
#pragma once

extern "C" {
// Saves nothing and answers 1 (saved): the game's screenshot code retries until it gets 1, so an
// answer of 0 would make it spin. A real gallery needs a bounded retry there first.
int saveToGallery(const char* path);
}
