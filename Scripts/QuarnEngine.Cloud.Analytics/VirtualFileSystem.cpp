/*
 * Resolves "/"-separated paths through nested dictionaries, one level per component, to give file
 * operations without a disk. File reads and writes, FileExists and both deletes go through
 * ParentOf, which cuts a path into its folder and its last name and walks from the static root to
 * that folder; the folder node then acts on the one name. CreateDirectory, DirectoryExists and the
 * listings walk the whole path as a folder instead. Writes do not make missing folders, so
 * CreateDirectory has to come first for anything below the root. The root exists only once a
 * VirtualFileSystem has been constructed.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/VirtualFileSystem.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/StringBuilder.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;
using Entries = Dictionary<String, VirtualFilePath>;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, VirtualFilePath)

void VirtualFilePath::Bind(ClassBuilder<VirtualFilePath>& c)
{
    // No virtual of this class is pure, so the abstract mark is set here by hand; on the C++ side
    // the protected constructor has the same effect.
    c.Abstract();
    c.Field("m_Name", &VirtualFilePath::m_Name, Access::Private);
    c.Property("name", &VirtualFilePath::get_name, &VirtualFilePath::set_name);
    c.Virtual("IsDirectory", &VirtualFilePath::IsDirectory);
    c.Virtual("IsFile", &VirtualFilePath::IsFile);
}

// Keeps contents in the form they were written. Each constructor fills one of the two fields and
// leaves the other null, and that null tells the getters whether to convert.
OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, VirtualFile)

void VirtualFile::Bind(ClassBuilder<VirtualFile>& c)
{
    c.Sealed();
    c.Field("m_StringContents", &VirtualFile::m_StringContents, Access::Private);
    c.Field("m_ByteContents", &VirtualFile::m_ByteContents, Access::Private);
    c.Override("IsDirectory", &VirtualFile::IsDirectory);
    c.Override("IsFile", &VirtualFile::IsFile);
    c.Method("GetContentsAsString", &VirtualFile::GetContentsAsString);
    c.Method("GetContentsAsBytes", &VirtualFile::GetContentsAsBytes);
}

// Text comes back as stored; bytes are decoded as UTF-8 on each call and the result is not kept.
// Null only when the file was built with null contents, which the file system's write methods
// prevent.
Ref<String> VirtualFile::GetContentsAsString()
{
    if (m_StringContents != nullptr)
        return m_StringContents;
    return m_ByteContents != nullptr ? System::Text::UTF8Encoding::GetString(m_ByteContents) : nullptr;
}

// The mirror of GetContentsAsString. A file written as bytes hands out its stored array itself, so
// a caller that changes the elements changes the file; a file written as text yields a newly
// encoded array.
Ref<Array<uint8_t>> VirtualFile::GetContentsAsBytes()
{
    if (m_ByteContents != nullptr)
        return m_ByteContents;
    return m_StringContents != nullptr ? System::Text::UTF8Encoding::GetBytes(m_StringContents) : nullptr;
}

// One folder level. The keys are single names, not paths: nothing in this class splits on "/", so
// callers walk level by level. Lookups go by key, so set_name on an entry does not move it to
// another name.
OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, VirtualFileDirectory)

void VirtualFileDirectory::Bind(ClassBuilder<VirtualFileDirectory>& c)
{
    c.Sealed();
    c.Field("m_SubPaths", &VirtualFileDirectory::m_SubPaths, Access::Private);
    c.Override("IsDirectory", &VirtualFileDirectory::IsDirectory);
    c.Override("IsFile", &VirtualFileDirectory::IsFile);
    c.Method("HasPath", &VirtualFileDirectory::HasPath);
    c.Method("HasFile", &VirtualFileDirectory::HasFile);
    c.Method("HasDirectory", &VirtualFileDirectory::HasDirectory);
    c.Method("GetFile", &VirtualFileDirectory::GetFile);
    c.Method("GetDirectory", &VirtualFileDirectory::GetDirectory);
    c.Method("CreateOrGetDirectory", &VirtualFileDirectory::CreateOrGetDirectory);
    c.Method("SetDirectory", &VirtualFileDirectory::SetDirectory);
    c.Method("DeletePath", &VirtualFileDirectory::DeletePath);
    c.Method("DeleteContents", &VirtualFileDirectory::DeleteContents);
    c.Method("IsEmpty", &VirtualFileDirectory::IsEmpty);
    c.Method("GetDirectoryNames", &VirtualFileDirectory::GetDirectoryNames);
    c.Method("GetFileNames", &VirtualFileDirectory::GetFileNames);
}

VirtualFileDirectory::VirtualFileDirectory(Ref<String> name) : VirtualFilePath(name), m_SubPaths(New<Entries>())
{
}

// True for a file or a folder of that name, unlike HasFile and HasDirectory, which also test the
// kind.
bool VirtualFileDirectory::HasPath(Ref<String> path)
{
    return m_SubPaths->ContainsKey(path);
}

bool VirtualFileDirectory::HasFile(Ref<String> path)
{
    return GetFile(path) != nullptr;
}

bool VirtualFileDirectory::HasDirectory(Ref<String> path)
{
    return GetDirectory(path) != nullptr;
}

// Null both for an absent name and for a folder of that name, since the cast fails for the other
// kind. HasFile relies on this.
Ref<VirtualFile> VirtualFileDirectory::GetFile(Ref<String> path)
{
    Ref<VirtualFilePath> entry;
    return m_SubPaths->TryGetValue(path, entry) ? As<VirtualFile>(entry) : nullptr;
}

Ref<VirtualFileDirectory> VirtualFileDirectory::GetDirectory(Ref<String> path)
{
    Ref<VirtualFilePath> entry;
    return m_SubPaths->TryGetValue(path, entry) ? As<VirtualFileDirectory>(entry) : nullptr;
}

// The check has to come before SetDirectory, which would put a new, empty folder in place of an
// existing one and lose its contents.
Ref<VirtualFileDirectory> VirtualFileDirectory::CreateOrGetDirectory(Ref<String> path)
{
    if (!HasPath(path))
        return SetDirectory(path);
    return GetDirectory(path);
}

// Shared by the folder and file setters. An entry of the same kind is replaced outright; for
// example, writing "a" twice leaves a second VirtualFile under "a", and whoever still holds the
// first keeps the old contents.
void VirtualFileDirectory::SetEntry(Ref<String> path, Ref<VirtualFilePath> entry, bool asDirectory)
{
    Ref<VirtualFilePath> existing;
    // Tested before the store, so a refused write leaves the existing entry as it was.
    if (m_SubPaths->TryGetValue(path, existing) && existing->IsDirectory() != asDirectory)
        ThrowNew<System::UnauthorizedAccessException>();
    m_SubPaths->set_Item(path, entry);
}

Ref<VirtualFileDirectory> VirtualFileDirectory::SetDirectory(Ref<String> path)
{
    Ref<VirtualFileDirectory> directory = New<VirtualFileDirectory>(path);
    SetEntry(path, directory, true);
    return directory;
}

void VirtualFileDirectory::SetFile(Ref<String> path, Ref<String> contents)
{
    SetEntry(path, New<VirtualFile>(path, contents), false);
}

void VirtualFileDirectory::SetFile(Ref<String> path, Ref<Array<uint8_t>> contents)
{
    SetEntry(path, New<VirtualFile>(path, contents), false);
}

// Removes the entry whatever its kind. A folder takes its whole subtree along, as its children are
// reachable only through its own dictionary.
void VirtualFileDirectory::DeletePath(Ref<String> path)
{
    m_SubPaths->Remove(path);
}

void VirtualFileDirectory::DeleteContents()
{
    m_SubPaths->Clear();
}

bool VirtualFileDirectory::IsEmpty()
{
    return m_SubPaths->get_Count() == 0;
}

// Collects the keys into a new list, so the caller may add or delete entries while going through
// the result.
Ref<List<String>> VirtualFileDirectory::GetDirectoryNames()
{
    Ref<List<String>> names = New<List<String>>();
    for (KeyValuePair<String, VirtualFilePath> entry : *m_SubPaths)
        if (entry.Value->IsDirectory())
            names->Add(entry.Key);
    return names;
}

Ref<List<String>> VirtualFileDirectory::GetFileNames()
{
    Ref<List<String>> names = New<List<String>>();
    for (KeyValuePair<String, VirtualFilePath> entry : *m_SubPaths)
        if (entry.Value->IsFile())
            names->Add(entry.Key);
    return names;
}

// Static, so files written through one instance are seen by the others.
Ref<VirtualFileDirectory> VirtualFileSystem::m_RootDirectory;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, VirtualFileSystem)

void VirtualFileSystem::Bind(ClassBuilder<VirtualFileSystem>& c)
{
    c.Sealed();
    c.Implements<IFileSystem>();
    c.StaticField("m_RootDirectory", &VirtualFileSystem::m_RootDirectory, Access::Private);
    c.Method("CreateDirectory", &VirtualFileSystem::CreateDirectory);
    c.Method("ReadAllBytes", &VirtualFileSystem::ReadAllBytes);
    c.Method("ReadAllLines", &VirtualFileSystem::ReadAllLines);
    c.Method("ReadAllText", &VirtualFileSystem::ReadAllText);
    c.Method("FileExists", &VirtualFileSystem::FileExists);
    c.Method("GetDirectories", &VirtualFileSystem::GetDirectories);
    c.Method("GetFiles", &VirtualFileSystem::GetFiles);
    c.Method("DirectoryExists", &VirtualFileSystem::DirectoryExists);
    c.Method("WriteAllBytes", &VirtualFileSystem::WriteAllBytes);
    c.Method("WriteAllLines", &VirtualFileSystem::WriteAllLines);
    c.Method("WriteAllText", &VirtualFileSystem::WriteAllText);
    c.Method("DirectoryDelete", &VirtualFileSystem::DirectoryDelete);
    c.Method("FileDelete", &VirtualFileSystem::FileDelete);
    c.Method("PathCombine", &VirtualFileSystem::PathCombine);
}

namespace
{
// Null and blank paths fail with different exceptions. The trim makes a path of spaces count as
// empty; the path itself is used untrimmed afterwards.
void CheckNotEmpty(const Ref<String>& fullPath)
{
    if (fullPath == nullptr)
        ThrowNew<System::ArgumentNullException>("fullPath");
    if (fullPath->Trim()->get_Length() == 0)
        ThrowNew<System::ArgumentException>("Path is empty");
}

[[noreturn]] void ThrowPartMissing(const Ref<String>& shown)
{
    ThrowNew<System::IO::DirectoryNotFoundException>(String::Concat("Could not find a part of the path "_s, shown));
}

// The text before the last "/" with runs of "/" made one; "/" for a top-level name; "" without "/".
Ref<String> DirectoryPart(const Ref<String>& fullPath)
{
    // For "a//b/f.txt" the last slash is at index 4, the text before it is "a//b", and the loop
    // below turns that into "a/b".
    const int32_t slash = fullPath->LastIndexOf(u'/');
    if (slash < 0)
        return String::get_Empty();
    const std::u16string_view units = fullPath->View().substr(0, static_cast<size_t>(slash));
    std::u16string part;
    for (char16_t c : units)
        if (c != u'/' || part.empty() || part.back() != u'/')
            part.push_back(c);
    // A run of slashes just before the name leaves one at the end: "a//f" gives "a/" and then "a".
    // The size test keeps a lone "/", so "//f" still yields "/".
    while (part.size() > 1 && part.back() == u'/')
        part.pop_back();
    // Here the only slash was the first character, as in "/f". Returning "" would make
    // GetDirectory answer with the root node, as it does for a path without any slash.
    if (part.empty())
        return "/"_s;
    return String::NewUtf16(part);
}
} // namespace

VirtualFileSystem::VirtualFileSystem()
{
    // Only the first instance makes the tree; later ones must leave it alone or they would drop
    // the files already written.
    if (m_RootDirectory == nullptr)
        m_RootDirectory = New<VirtualFileDirectory>(String::get_Empty());
}

// The root stays null until a constructor runs again, so after a reset a new instance must be made
// before any older one is used.
void VirtualFileSystem::ResetProcessState()
{
    m_RootDirectory = nullptr;
}

// Null means that some component is absent or is a file. A leading slash makes an empty first
// component, so "/a/b" is looked up as "", "a", "b", with an entry named "" under the root.
Ref<VirtualFileDirectory> VirtualFileSystem::GetDirectory(Ref<String> fullPath)
{
    if (String::IsNullOrEmpty(fullPath))
        return m_RootDirectory;
    Ref<VirtualFileDirectory> directory = m_RootDirectory;
    for (const Ref<String>& component : *fullPath->Split(u'/'))
    {
        directory = directory->GetDirectory(component);
        if (directory == nullptr)
            return nullptr;
    }
    return directory;
}

// Splits and validates a path for the single-name operations. With `mustExist` the result is never
// null, which lets callers use it without a test; without it they have to check. A bare name such
// as "f.txt" has the folder part "" and so lands in the root.
Ref<VirtualFileDirectory> VirtualFileSystem::ParentOf(Ref<String> fullPath, Ref<String>& fileName, bool mustExist)
{
    CheckNotEmpty(fullPath);
    fileName = System::IO::Path::GetFileName(fullPath);
    Ref<String> part = DirectoryPart(fullPath);
    Ref<VirtualFileDirectory> directory = GetDirectory(part);
    // The message shows the folder part with its slashes already merged, not the path the caller
    // passed.
    if (directory == nullptr && mustExist)
        ThrowPartMissing(part);
    return directory;
}

void VirtualFileSystem::CreateDirectory(Ref<String> fullPath)
{
    CheckNotEmpty(fullPath);
    Ref<VirtualFileDirectory> directory = m_RootDirectory;
    for (const Ref<String>& component : *fullPath->Split(u'/'))
    {
        // Existing folders are kept and missing ones made on the way. If "a/b" is a file, creating
        // "a/b/c" ends here without an exception, and folders made for earlier components remain.
        directory = directory->CreateOrGetDirectory(component);
        if (directory == nullptr)
            return;
    }
}

// A missing folder throws, while a missing file in an existing folder gives null, so callers must
// tell the two apart.
Ref<Array<uint8_t>> VirtualFileSystem::ReadAllBytes(Ref<String> fullPath)
{
    Ref<String> name;
    Ref<VirtualFile> file = ParentOf(fullPath, name, true)->GetFile(name);
    return file != nullptr ? file->GetContentsAsBytes() : nullptr;
}

Ref<Array<String>> VirtualFileSystem::ReadAllLines(Ref<String> fullPath)
{
    Ref<String> text = ReadAllText(fullPath);
    // ReadAllText reports a missing file as null; it is turned into an exception here, before the
    // split would use it.
    if (text == nullptr)
        ThrowNew<System::IO::FileNotFoundException>(String::Concat("Could not find file "_s, fullPath));
    // Only the line feed separates, so a carriage return stays at the end of its line, and "a\n"
    // gives two lines, "a" and an empty one.
    return text->Split(u'\n');
}

Ref<String> VirtualFileSystem::ReadAllText(Ref<String> fullPath)
{
    Ref<String> name;
    Ref<VirtualFile> file = ParentOf(fullPath, name, true)->GetFile(name);
    return file != nullptr ? file->GetContentsAsString() : nullptr;
}

// A missing parent folder means false rather than an exception, but a null or blank path still
// throws from ParentOf.
bool VirtualFileSystem::FileExists(Ref<String> fullPath)
{
    Ref<String> name;
    Ref<VirtualFileDirectory> directory = ParentOf(fullPath, name, false);
    return directory != nullptr && directory->HasFile(name);
}

Ref<Array<String>> VirtualFileSystem::GetDirectories(Ref<String> fullPath)
{
    return ListPaths(fullPath, true);
}

Ref<Array<String>> VirtualFileSystem::GetFiles(Ref<String> fullPath)
{
    return ListPaths(fullPath, false);
}

// Takes the path without the empty check, so "" lists the root.
Ref<Array<String>> VirtualFileSystem::ListPaths(Ref<String> fullPath, bool directories)
{
    Ref<VirtualFileDirectory> directory = GetDirectory(fullPath);
    if (directory == nullptr)
        ThrowPartMissing(fullPath);
    Ref<List<String>> names = directories ? directory->GetDirectoryNames() : directory->GetFileNames();
    Ref<Array<String>> paths = Array<String>::New(names->get_Count());
    // Each result begins with the path as the caller spelled it and can be passed back to the
    // other methods.
    for (int32_t i = 0; i < names->get_Count(); ++i)
        (*paths)[i] = System::IO::Path::Combine(fullPath, names->get_Item(i));
    return paths;
}

bool VirtualFileSystem::DirectoryExists(Ref<String> fullPath)
{
    // An empty path must not reach GetDirectory, which would return the root and make the answer
    // always true. It is looked up as an entry named "" instead, and null is simply false.
    return fullPath != nullptr && fullPath->get_Length() > 0 ? GetDirectory(fullPath) != nullptr
                                                              : fullPath != nullptr && m_RootDirectory->HasDirectory(fullPath);
}

void VirtualFileSystem::WriteAllBytes(Ref<String> fullPath, Ref<Array<uint8_t>> bytes)
{
    Ref<String> name;
    Ref<VirtualFileDirectory> directory = ParentOf(fullPath, name, true);
    // The path and its folder are checked first, so a bad path throws even when there is nothing
    // to write. The array is stored without a copy: later changes by the caller show in the file.
    if (bytes != nullptr)
        directory->SetFile(name, bytes);
}

void VirtualFileSystem::WriteAllLines(Ref<String> fullPath, Ref<Array<String>> lines)
{
    // Comes before the path check, so null lines are reported even if the path is bad too.
    if (lines == nullptr)
        ThrowNew<System::ArgumentNullException>("lines");
    // Two lines "a" and "b" are stored as "a\nb", which ReadAllLines splits back into the same
    // two.
    WriteAllText(fullPath, String::Join("\n"_s, lines));
}

void VirtualFileSystem::WriteAllText(Ref<String> fullPath, Ref<String> text)
{
    Ref<String> name;
    Ref<VirtualFileDirectory> directory = ParentOf(fullPath, name, true);
    if (text != nullptr)
        directory->SetFile(name, text);
}

// A missing parent folder is no error here, unlike in FileDelete, because there is nothing left to
// delete.
void VirtualFileSystem::DirectoryDelete(Ref<String> fullPath, bool recursive)
{
    Ref<String> name;
    Ref<VirtualFileDirectory> directory = ParentOf(fullPath, name, false);
    if (directory == nullptr)
        return;
    Ref<VirtualFileDirectory> target = directory->GetDirectory(name);
    // Refuses before anything is removed, so a failed call leaves the folder and its contents in
    // place.
    if (!recursive && target != nullptr && !target->IsEmpty())
        ThrowNew<System::IO::IOException>(String::Concat("Directory "_s, name, " is not empty"_s));
    directory->DeletePath(name);
}

void VirtualFileSystem::FileDelete(Ref<String> fullPath)
{
    Ref<String> name;
    ParentOf(fullPath, name, true)->DeletePath(name);
}

Ref<String> VirtualFileSystem::PathCombine(Ref<Array<String>> paths)
{
    return CombinePaths(paths);
}
