#pragma once

// The hardware cursor manager: it keeps the default cursor texture chosen in the player settings.
// Main thread only.

#include <map>

#include "Runtime/Math/Vector2.h"

class Object;

namespace Cursors
{
template<class Handle>
struct QuarnCursor
{
    Handle handle = Handle();
    int textureInstanceID = 0;
    Vector2f hotSpot;
};

template<class Handle>
class CursorManager
{
public:
    QuarnCursor<Handle> m_CurrentCursor;
    QuarnCursor<Handle> m_DefaultCursor;
    bool m_Initialized = false;
    // Texture instance id -> cursor; empty on this platform.
    std::map<int, QuarnCursor<Handle> > m_CursorCache;
};

// The manager, made on first use.
CursorManager<int>& GetCursorManager();

// With a texture (a Texture2D), makes it both the current and the default cursor; null changes nothing.
void InitializeCursors(Object* texture, const Vector2f& hotSpot);
// Destroys the manager; the next use makes a fresh one.
void CleanupCursors();
}
