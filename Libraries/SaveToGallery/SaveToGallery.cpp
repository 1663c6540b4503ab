#include "Libraries/SaveToGallery/SaveToGallery.h"

extern "C" int saveToGallery(const char* /*path*/)
{
    return 1;
}
