/*
 * Answers each gallery save from the scripts with 1 without reading the path, null included.
 */
#include "Libraries/SaveToGallery/SaveToGallery.h"

#include "Platform/Oxbind/OxbindApi.h"

extern "C" int saveToGallery(const char* /*path*/)
{
    return 1;
}

void SaveToGallery::RegisterNativeFunctions()
{
    oxbind_add_internal_call("saveToGallery", reinterpret_cast<const void*>(&saveToGallery));
}
