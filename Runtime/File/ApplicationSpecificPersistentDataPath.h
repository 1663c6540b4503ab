#pragma once
// The application's writable folders, created on first use. An empty result means
// "no folder": the platform gave none or it could not be created.

#include <string>

std::string GetPersistentDataPathApplicationSpecific();
std::string GetTemporaryCachePathApplicationSpecific();
