// The player's options for repeatable runs, taken out of the command line before the host's:
// "--seed N" reseeds the script random generator, "--frame-time S" makes game time advance exactly
// S seconds a frame with a refresh clock that never sleeps, "--capture F,F,..." writes
// "frame-F.png" into the persistent data folder in those frames (counted as --touches counts),
// "--analytics-host H" ("host" or "host:port") gives the analytics client its two services in place
// of the build's (the player then lets each frame wait for the web transfers under way), and
// "--paced" starts each frame of a fixed frame time no earlier than that time after the one before
// (counted from the first frame), so sound, which a device plays at the pace of the wall clock,
// keeps time with the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct UIHostOptions;

struct PlayerRunOptions
{
    bool seeded = false;
    uint32_t seed = 0;
    double frameTime = 0.0; // 0: frames follow the refresh clock
    bool paced = false; // with a frame time: frames keep the wall clock's pace
    std::vector<int> captureFrames; // ascending, without repeats
    std::string analyticsHost; // empty: the build's hosts
    bool help = false; // "--help": the option table, and nothing run
};

// Every option of the player, the host's among them: the Markdown table of docs/player.md (a test
// keeps that copy the same), and the same rows as "--help" prints them, plain text in lines of at
// most `columns` columns.
std::string PlayerOptionTable();
std::string PlayerOptionHelp(size_t columns);

// Removes the options from argv (argc shrinks); false with `error` set on a missing or bad value,
// and on "--paced" without "--frame-time".
bool TakePlayerRunOptions(int& argc, char** argv, PlayerRunOptions& options, std::string& error);
// False with `error` naming the path looked at when the bundle folder holds no "Data" folder.
bool CheckBundleFolder(const std::string& bundle, std::string& error);
// What is left once the player and the host took their options must be the engine's own arguments as
// it reads them: "-batchmode", "-automated", "-fmodprofiler" and "-fmoddebuglevel N" (names without
// regard to case). False with `error` naming the first argument that is none of them.
bool CheckEngineArguments(int argc, char** argv, std::string& error);
// False with `error` when the frames asked for cannot come: an activation without a resign or not
// after it, a resign, activation or capture past the last frame, a resign or activation at 0.
bool CheckRunFrames(const PlayerRunOptions& options, const UIHostOptions& host, std::string& error);
// Makes `folder` and its parents when missing and checks that files can be made in it; false with
// `error` naming `what`, the folder and the system's reason.
bool PrepareWritableFolder(const std::string& what, const std::string& folder, std::string& error);
// Captures asked for that left no file so far; each is reported on stderr when it is found.
int PlayerCaptureFailures();
// Reseeds now; installs the fixed frame time, its pacing (on the refresh clock in place when
// called) and the captures through the host's frame hook, with a report of each capture that
// cannot be written.
void ApplyPlayerRunOptions(const PlayerRunOptions& options, UIHostOptions& host);
