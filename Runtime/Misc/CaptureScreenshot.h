#pragma once
// Screenshots asked for by scripts: queued with a file name under the persistent data folder, taken
// at the next present of a capturing surface (the frame read back, or rendered again n x n times with
// sub-pixel offsets and interleaved), and written as PNG on a writer thread, one file at a time.

#include <string>

#include "Runtime/Misc/ScreenshotWriter.h"

// The name is relative to the persistent data folder; absolute names and ".." components are
// refused ("Failed to store screen shot"). superSize is clamped to 0..16; below 2 the rendered frame
// is read back as it is. Requests wait in order, one taken per present.
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotQueued();
// Takes the oldest pending screenshot, with the frame's buffer bound.
void UpdateCaptureScreenshot();

// Told of each request taken that left no file: its full path and the system's error number of the
// failed write (0 when no system call failed: the picture could not be read back or encoded). Called
// on the writer thread for a write, on the main thread for a read-back; null tells nobody.
using ScreenshotFailureHook = void (*)(const std::string& path, int errorNumber);
void SetScreenshotFailureHook(ScreenshotFailureHook hook);
