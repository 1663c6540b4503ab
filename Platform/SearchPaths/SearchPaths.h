#pragma once
// The platform's search for the application's standard folders (documents, library,
// caches, temporary). Linux has no such search, so the folders come from roots that the
// host program may set; unset roots fall back to XDG-style folders under the user's home.
//
// Implements: the user-domain search for the folder kinds the engine asks for, settable
// roots, XDG defaults, the temporary files of whole-file writes (WriterFiles.h). Does not implement:
// other domains, other folder kinds, creating the folders (callers create what they use).

#include <string>

// Folder kinds, numbered as the platform's directory search numbers them.
enum SearchPathDirectory
{
    kSearchPathLibraryDirectory = 5,
    kSearchPathDocumentDirectory = 9,
    kSearchPathCachesDirectory = 13,
};

struct SearchPathRoots
{
    std::string documents;  // persistent data
    std::string library;    // settings and preferences
    std::string caches;     // data that may be rebuilt
    std::string temporary;  // scratch files of one run
};

// The absolute folder of that kind for the current user; empty when there is none
// (no home folder and no root set).
std::string SearchPathForDirectory(SearchPathDirectory kind);
// The temporary folder of the application; empty when there is none.
std::string SearchPathTemporaryDirectory();

// Roots set here win over the defaults; an empty field keeps the default of that kind.
void SetSearchPathRoots(const SearchPathRoots& roots);
SearchPathRoots GetSearchPathRoots();
void ResetSearchPathRoots();

// The folder name the defaults use for this application: the executable's name unless set.
void SetSearchPathApplicationName(const std::string& name);
std::string GetSearchPathApplicationName();

// The XDG-style defaults for the given environment. Environment values that are not
// absolute paths are ignored, as XDG prescribes; a field stays empty when neither the
// XDG variable nor HOME gives a folder.
typedef const char* (*SearchPathEnvironment)(const char* name);
SearchPathRoots ComputeDefaultSearchPathRoots(SearchPathEnvironment env, const char* homeFallback,
                                              unsigned userId, const std::string& applicationName);
