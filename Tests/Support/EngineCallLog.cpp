/*
 * Keeps the log behind one mutex and hands readers a copy, so a test can walk the result while
 * other threads go on recording.
 */
#include "Tests/Support/EngineCallLog.h"

#include <mutex>

namespace
{
std::mutex gCallLogMutex;
std::vector<std::string> gCallLog;
LevelLoadingSeam gLevelLoadingSeam;
}

void RecordEngineCall(const std::string& call)
{
    std::lock_guard<std::mutex> lock(gCallLogMutex);
    gCallLog.push_back(call);
}

std::vector<std::string> GetEngineCallLog()
{
    std::lock_guard<std::mutex> lock(gCallLogMutex);
    return gCallLog;
}

void ClearEngineCallLog()
{
    std::lock_guard<std::mutex> lock(gCallLogMutex);
    gCallLog.clear();
}

LevelLoadingSeam& GetLevelLoadingSeam()
{
    return gLevelLoadingSeam;
}
