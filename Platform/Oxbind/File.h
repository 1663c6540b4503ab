// System.IO File, Directory and Path over POSIX calls, their failure kinds, and System.Text.Encoding's
// UTF-8. Failures are the class library's: a missing file FileNotFoundException, a missing folder
// DirectoryNotFoundException, a refused access (or a file where a folder is, and the reverse)
// UnauthorizedAccessException, any other error IOException, a null path ArgumentNullException and a
// path with a NUL ArgumentException.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/String.h"

namespace System
{
OXBIND_EXCEPTION_CLASS(UnauthorizedAccessException, SystemException)
} // namespace System

namespace System::IO
{
OXBIND_EXCEPTION_CLASS(IOException, SystemException)
OXBIND_EXCEPTION_CLASS(FileNotFoundException, IOException)
OXBIND_EXCEPTION_CLASS(DirectoryNotFoundException, IOException)

// The failure of a POSIX call on `path` with `error` (errno), as the class library reports it.
[[noreturn]] void ThrowIOError(int error, Oxbind::Ref<String> path);
// ArgumentNullException for null, ArgumentException for an empty path or one holding a NUL.
void CheckPath(Oxbind::Ref<String> path);

struct File
{
    static bool Exists(Oxbind::Ref<String> path);
    // A missing file is no failure; a missing folder is.
    static void Delete(Oxbind::Ref<String> path);
    static Oxbind::Ref<Oxbind::Array<uint8_t>> ReadAllBytes(Oxbind::Ref<String> path);
    // Decoded as UTF-8 unless a byte-order mark names UTF-16 or UTF-32; the mark is dropped.
    static Oxbind::Ref<String> ReadAllText(Oxbind::Ref<String> path);
    // Lines end at "\n", "\r" or "\r\n"; a final line break adds no empty line.
    static Oxbind::Ref<Oxbind::Array<String>> ReadAllLines(Oxbind::Ref<String> path);
    // Create or truncate, then write (no byte-order mark; each line followed by "\n").
    static void WriteAllBytes(Oxbind::Ref<String> path, Oxbind::Ref<Oxbind::Array<uint8_t>> bytes);
    static void WriteAllText(Oxbind::Ref<String> path, Oxbind::Ref<String> contents);
    static void WriteAllLines(Oxbind::Ref<String> path, Oxbind::Ref<Oxbind::Array<String>> contents);

    // The temporary file of a replacing write of `path`, beside it, for a random part (hex digits).
    using TemporaryNamer = Oxbind::Ref<String> (*)(Oxbind::Ref<String> path, Oxbind::Ref<String> random);
    // Writes `bytes` to a new temporary file named by `namer`, created exclusively (no other writer, in
    // this process or another, holds it: another random part is drawn while a name is taken), flushes
    // it to the device and renames it over `path`, the folder flushed too; so a write cut short leaves
    // the old content or a leftover temporary file, never a torn target. Failures as WriteAllBytes;
    // the temporary file is removed when one is raised.
    static void ReplaceAllBytes(Oxbind::Ref<String> path, Oxbind::Ref<Oxbind::Array<uint8_t>> bytes, TemporaryNamer namer);
    // The same through "<path>.writing.<random>" and without the flushes, for a write in a frame, which
    // waiting for the device would hold up: the rename still makes the file whole, but a crash of the
    // machine soon after may lose it.
    static void ReplaceAllBytesUnflushed(Oxbind::Ref<String> path, Oxbind::Ref<Oxbind::Array<uint8_t>> bytes);
    // Whether `path` is what a replacing write cut short left: a regular file last changed a minute ago
    // or earlier (a fresher one may be another process's write under way).
    static bool IsStaleLeftover(Oxbind::Ref<String> path);
    // Tests only: when set, ReplaceAllBytes hands each of its writes to this function instead of
    // writing itself (a test can write part of the bytes and end the process there).
    using WriteHook = void (*)(int fd, const uint8_t* data, size_t size);
    static WriteHook s_ReplaceWriteHook;

    // The bytes of a text written as a file: UTF-8, and for lines "\n" after each.
    static Oxbind::Ref<Oxbind::Array<uint8_t>> LinesAsBytes(Oxbind::Ref<Oxbind::Array<String>> lines);
    static Oxbind::Ref<String> DecodeText(const uint8_t* data, size_t size);
    static Oxbind::Ref<Oxbind::Array<String>> SplitLines(Oxbind::Ref<String> text);
};

struct Directory
{
    static bool Exists(Oxbind::Ref<String> path);
    // Every missing parent too; fails where a file stands.
    static void CreateDirectory(Oxbind::Ref<String> path);
    // Recursive removal never follows a symbolic link: the link itself goes.
    static void Delete(Oxbind::Ref<String> path, bool recursive);
    // The path joined with each entry's name, in the listing's order.
    static Oxbind::Ref<Oxbind::Array<String>> GetFiles(Oxbind::Ref<String> path);
    static Oxbind::Ref<Oxbind::Array<String>> GetDirectories(Oxbind::Ref<String> path);
};

struct Path
{
    // Null fails; an empty part gives the other; an absolute second part wins; else "/" between
    // (unless the first ends with one). No normalisation.
    static Oxbind::Ref<String> Combine(Oxbind::Ref<String> path1, Oxbind::Ref<String> path2);
    // The text after the last "/".
    static Oxbind::Ref<String> GetFileName(Oxbind::Ref<String> path);
};
} // namespace System::IO

namespace System::Text
{
struct UTF8Encoding
{
    // Lone surrogates are written as they stand (three bytes each); nothing before the text.
    static Oxbind::Ref<Oxbind::Array<uint8_t>> GetBytes(Oxbind::Ref<String> text);
    // Invalid sequences read as U+FFFD.
    static Oxbind::Ref<String> GetString(Oxbind::Ref<Oxbind::Array<uint8_t>> bytes);
};
} // namespace System::Text
