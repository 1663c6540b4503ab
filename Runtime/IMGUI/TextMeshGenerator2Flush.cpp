#include "Runtime/IMGUI/TextMeshGenerator2.h"

// Apart from the rest of the cache, so that programs which record the engine's flushes (the
// level-loading tests) can link the text layout that text meshes need with their own Flush.
void TextMeshGenerator2::Flush()
{
    DeleteAllEntries();
}
