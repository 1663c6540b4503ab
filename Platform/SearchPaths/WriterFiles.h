#pragma once
// The temporary files of whole-file writes (the user defaults, the engine's captures and data files,
// the run time's File.ReplaceAllBytes): each is written beside the file it replaces and renamed over
// it. A temporary file is created exclusively (O_EXCL) under a name with a random part, so no other
// writer, in this process or another, in any PID namespace, ever holds or truncates it; another name
// is drawn while one is taken. The leftover of a write that was killed is removed once it is a minute
// old, never sooner: a fresh one may be another run's write under way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The random part of a name: 64 bits from the system's random source (getrandom, else /dev/urandom).
// Tests put a source of their own in its place (null: the system's again).
using WriterRandomSource = uint64_t (*)();
void SetWriterRandomSource(WriterRandomSource source);

// Makes a temporary file's path from the random part (16 lower-case hex digits).
using WriterTemporaryNamer = std::function<std::string(const std::string& random)>;

// Creates and opens for writing (close-on-exec) a file that did not exist, named by `namer`. The
// descriptor, with the path in *created; -1 with errno set when it cannot be made (EEXIST when no draw
// in many gave a free name).
int CreateUniqueFile(const WriterTemporaryNamer& namer, std::string* created, int mode = 0666);

// The temporary file of a whole-file write of `path` for a random part: "<path>.writing.<random>".
std::string WriterTemporaryName(const std::string& path, const std::string& random);
// CreateUniqueFile for WriterTemporaryName.
int CreateWriterTemporaryFile(const std::string& path, std::string* temporary, int mode = 0666);

// Writes all the bytes to `fd`, going on after a short write or an interrupted one: 0, or the reason.
int WriteAllTo(int fd, const void* data, size_t size);

// Whether a file name (without its folder) has the form of such a temporary file: "<file>.writing."
// followed by 16 lower-case hex digits, or by "<process id>.<count>" as earlier runs named them.
bool IsWriterTemporaryName(const std::string& name);

// How old a leftover must be before it is taken for the remains of a write that ended.
constexpr int64_t kStaleLeftoverSeconds = 60;

// Whether `path` is a regular file (a link is not followed) last changed kStaleLeftoverSeconds ago or
// earlier.
bool IsStaleLeftover(const std::string& path);

// Removes from `folder` itself (not its sub-folders) each stale file whose name IsWriterTemporaryName
// accepts; the number removed.
int RemoveStaleWriterLeftovers(const std::string& folder);
