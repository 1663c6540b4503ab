/*
 * Puts System::IO behind an interface that FileStore uses, and makes file writes replace their
 * target by way of a specially named temporary. Reads, listings and deletions are plain forwards
 * whose exceptions pass to the caller, where FileStore's guard absorbs most of them. The three
 * writes hand InterruptedWritePath to ReplaceAllBytes to name the temporary, and
 * IsInterruptedWrite recognises that same pattern when a store is opened, so the two must change
 * together. Path joining and the bindings of two Windows helper classes close the file.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/FileSystem.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/File.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;
namespace IO = System::IO;

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IFileSystem)

void IFileSystem::Bind(ClassBuilder<IFileSystem>& c)
{
    c.Abstract("DirectoryDelete", &IFileSystem::DirectoryDelete);
    c.Abstract("DirectoryExists", &IFileSystem::DirectoryExists);
    c.Abstract("CreateDirectory", &IFileSystem::CreateDirectory);
    c.Abstract("GetDirectories", &IFileSystem::GetDirectories);
    c.Abstract("GetFiles", &IFileSystem::GetFiles);
    c.Abstract("FileExists", &IFileSystem::FileExists);
    c.Abstract("FileDelete", &IFileSystem::FileDelete);
    c.Abstract("ReadAllBytes", &IFileSystem::ReadAllBytes);
    c.Abstract("ReadAllLines", &IFileSystem::ReadAllLines);
    c.Abstract("ReadAllText", &IFileSystem::ReadAllText);
    c.Abstract("WriteAllBytes", &IFileSystem::WriteAllBytes);
    c.Abstract("WriteAllLines", &IFileSystem::WriteAllLines);
    c.Abstract("WriteAllText", &IFileSystem::WriteAllText);
    c.Abstract("PathCombine", &IFileSystem::PathCombine);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, FileSystem)

void FileSystem::Bind(ClassBuilder<FileSystem>& c)
{
    c.Implements<IFileSystem>();
    c.Virtual("DirectoryDelete", &FileSystem::DirectoryDelete);
    c.Virtual("DirectoryExists", &FileSystem::DirectoryExists);
    c.Virtual("CreateDirectory", &FileSystem::CreateDirectory);
    c.Virtual("GetDirectories", &FileSystem::GetDirectories);
    c.Virtual("GetFiles", &FileSystem::GetFiles);
    c.Virtual("FileExists", &FileSystem::FileExists);
    c.Virtual("FileDelete", &FileSystem::FileDelete);
    c.Virtual("ReadAllBytes", &FileSystem::ReadAllBytes);
    c.Virtual("ReadAllLines", &FileSystem::ReadAllLines);
    c.Virtual("ReadAllText", &FileSystem::ReadAllText);
    c.Virtual("WriteAllBytes", &FileSystem::WriteAllBytes);
    c.Virtual("WriteAllLines", &FileSystem::WriteAllLines);
    c.Virtual("WriteAllText", &FileSystem::WriteAllText);
    c.Virtual("PathCombine", &FileSystem::PathCombine);
}

void FileSystem::DirectoryDelete(Ref<String> path, bool recursive)
{
    // Without `recursive`, a folder that still has contents is an error; FileStore passes true.
    IO::Directory::Delete(path, recursive);
}

bool FileSystem::DirectoryExists(Ref<String> path)
{
    return IO::Directory::Exists(path);
}

void FileSystem::CreateDirectory(Ref<String> path)
{
    IO::Directory::CreateDirectory(path);
}

Ref<Array<String>> FileSystem::GetDirectories(Ref<String> path)
{
    return IO::Directory::GetDirectories(path);
}

Ref<Array<String>> FileSystem::GetFiles(Ref<String> path)
{
    return IO::Directory::GetFiles(path);
}

bool FileSystem::FileExists(Ref<String> path)
{
    return IO::File::Exists(path);
}

void FileSystem::FileDelete(Ref<String> path)
{
    IO::File::Delete(path);
}

Ref<Array<uint8_t>> FileSystem::ReadAllBytes(Ref<String> path)
{
    return IO::File::ReadAllBytes(path);
}

Ref<Array<String>> FileSystem::ReadAllLines(Ref<String> path)
{
    return IO::File::ReadAllLines(path);
}

Ref<String> FileSystem::ReadAllText(Ref<String> path)
{
    return IO::File::ReadAllText(path);
}

void FileSystem::WriteAllBytes(Ref<String> path, Ref<Array<uint8_t>> bytes)
{
    // The path is checked before the replacement starts. The function passed last supplies the
    // temporary's name, which is what lets a later FileStore find the remains of a write that was
    // cut short.
    IO::CheckPath(path);
    IO::File::ReplaceAllBytes(path, bytes, &InterruptedWritePath);
}

void FileSystem::WriteAllLines(Ref<String> path, Ref<Array<String>> lines)
{
    IO::CheckPath(path);
    // The lines become one byte array before anything is written, so text lines take the same
    // replacement route as raw bytes. The path check comes first, ahead of that conversion.
    IO::File::ReplaceAllBytes(path, IO::File::LinesAsBytes(lines), &InterruptedWritePath);
}

void FileSystem::WriteAllText(Ref<String> path, Ref<String> text)
{
    IO::CheckPath(path);
    // Null text counts as empty, so the target is still replaced, by a file with no content.
    IO::File::ReplaceAllBytes(path, System::Text::UTF8Encoding::GetBytes(text != nullptr ? text : String::get_Empty()), &InterruptedWritePath);
}

Ref<String> FileSystem::PathCombine(Ref<Array<String>> paths)
{
    return CombinePaths(paths);
}

// Builds the temporary's path in the target's own folder, which is the folder
// RemoveInterruptedWrites lists. For "/a/b.json" and random "x1", the last slash is at 2, so the
// folder part is "/a/" and the result is "/a/.~b.json.x1.tmp".
Ref<String> FileSystem::InterruptedWritePath(Ref<String> path, Ref<String> random)
{
    // Without a slash this is -1, so the folder part is empty and the whole path is taken as the
    // file name.
    const int32_t slash = path->LastIndexOf(u'/');
    return String::Concat(path->Substring(0, slash + 1), ".~"_s, String::Concat(path->Substring(slash + 1), "."_s, String::Concat(random, ".tmp"_s)));
}

bool FileSystem::IsInterruptedWrite(Ref<String> fileName)
{
    // Takes a bare file name, not a path, since the prefix must come first. Six is the length of
    // the two marks together, 2 + 4. ".~b.json.x1.tmp" matches, while "b.json.tmp" lacks the
    // prefix. Null gives false.
    return fileName != nullptr && fileName->get_Length() >= 6 && fileName->StartsWith(".~"_s) && fileName->EndsWith(".tmp"_s);
}

// Joins from left to right: "/a", "b" and "c" become "/a/b" and then "/a/b/c". A single part comes
// back unchanged, and an empty array gives an empty string.
Ref<String> QuarnEngine::Cloud::Analytics::CombinePaths(Ref<Array<String>> paths)
{
    if (paths == nullptr)
        ThrowNew<System::ArgumentNullException>("paths");
    if (paths->get_Length() == 0)
        return String::get_Empty();
    Ref<String> result = (*paths)[0];
    // Checked here because a lone first part never reaches Path::Combine; later parts are left to
    // that call.
    if (result == nullptr)
        ThrowNew<System::ArgumentNullException>("path1");
    for (int32_t i = 1; i < paths->get_Length(); ++i)
        result = IO::Path::Combine(result, (*paths)[i]);
    return result;
}

// FileSystem does not go through this class or WindowsDirectory: its methods call System::IO
// directly, and neither class is bound as an IFileSystem.
OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics::Util, WindowsFile)

void Util::WindowsFile::Bind(ClassBuilder<WindowsFile>& c)
{
    c.Sealed();
    c.Method("Exists", &WindowsFile::Exists);
    c.Method("Delete", &WindowsFile::Delete);
    c.Method("WriteAllText", &WindowsFile::WriteAllText);
    c.Method("ReadAllText", &WindowsFile::ReadAllText);
    c.Method("WriteAllBytes", &WindowsFile::WriteAllBytes);
    c.Method("ReadAllBytes", &WindowsFile::ReadAllBytes);
    c.Method("WriteAllLines", &WindowsFile::WriteAllLines);
    c.Method("ReadAllLines", &WindowsFile::ReadAllLines);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics::Util, WindowsDirectory)

void Util::WindowsDirectory::Bind(ClassBuilder<WindowsDirectory>& c)
{
    c.Sealed();
    c.Method("Exists", &WindowsDirectory::Exists);
    c.Method("Create", &WindowsDirectory::Create);
    // The binding names here are shorter than those of IFileSystem, where the matching entries are
    // DirectoryDelete and CreateDirectory, so the two tables cannot be swapped by name.
    c.Method("Delete", &WindowsDirectory::Delete);
    c.Method("GetFiles", &WindowsDirectory::GetFiles);
    c.Method("GetDirectories", &WindowsDirectory::GetDirectories);
}
