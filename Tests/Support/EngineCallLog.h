#pragma once

// One process-wide log of the calls engine start-up, clean-up and level loading make into the
// recording stand-ins of neighbours that do not exist yet (and of test objects), in call order.

#include <string>
#include <vector>

void RecordEngineCall(const std::string& call);
std::vector<std::string> GetEngineCallLog();
void ClearEngineCallLog();

// What the level-loading stand-ins answer and count outside the log.
struct LevelLoadingSeam
{
};

LevelLoadingSeam& GetLevelLoadingSeam();
