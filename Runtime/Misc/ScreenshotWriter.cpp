/*
 * Runs screenshot writing on one shared thread object, joining the previous writer before that
 * object is used again.
 */
#include "Runtime/Misc/ScreenshotWriter.h"

#include "Runtime/Threads/Thread.h"

namespace
{
Thread gCaptureScreenshotThread;
} // namespace

void StartScreenshotWriter(ScreenshotWriterBody body, void* job)
{
    gCaptureScreenshotThread.WaitForExit(true);
    gCaptureScreenshotThread.Run(body, job);
}

void FinishAllCaptureScreenshot()
{
    gCaptureScreenshotThread.WaitForExit(true);
}
