#pragma once
// The screenshot writer thread: one writer at a time; engine clean-up waits for the last one.

typedef void* (*ScreenshotWriterBody)(void* job);

// Waits for the previous writer, then runs body(job) on the writer thread.
void StartScreenshotWriter(ScreenshotWriterBody body, void* job);
void FinishAllCaptureScreenshot();
