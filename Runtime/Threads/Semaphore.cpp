#include "Runtime/Threads/Semaphore.h"

#include <cerrno>
#include "Runtime/Threads/Internal/PosixCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void ReportSemaphoreFailure(const char* verb)
{
    ErrorString(Format("Failed to %s a semaphore (errno:%d)\n", verb, errno));
}
}

Semaphore::Semaphore()
{
    if (GetPosixSemaphoreCalls().init(&m_Semaphore, 0, 0) == -1)
        ReportSemaphoreFailure("open");
}

Semaphore::~Semaphore()
{
    if (GetPosixSemaphoreCalls().destroy(&m_Semaphore) == -1)
        ReportSemaphoreFailure("close");
}

void Semaphore::Signal()
{
    if (GetPosixSemaphoreCalls().post(&m_Semaphore) == -1)
        ReportSemaphoreFailure("post to");
}

bool Semaphore::WaitForSignal()
{
    // A signal handler run on this thread interrupts the wait; that is not a signal of the
    // semaphore, so wait again.
    int result;
    do
        result = GetPosixSemaphoreCalls().wait(&m_Semaphore);
    while (result == -1 && errno == EINTR);
    if (result == -1)
    {
        ReportSemaphoreFailure("wait on");
        return false;
    }
    return true;
}
