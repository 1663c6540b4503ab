/*
 * Holds the single cursor manager, made on first request, and records a texture's instance id and
 * hot spot as both its current and its default cursor.
 */
#include "Runtime/Misc/Cursor.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
Cursors::CursorManager<int>* gCursorManager = nullptr;
}

Cursors::CursorManager<int>& Cursors::GetCursorManager()
{
    if (gCursorManager == nullptr)
        gCursorManager = QUARN_NEW(CursorManager<int>, kMemManager);
    return *gCursorManager;
}

void Cursors::InitializeCursors(Object* texture, const Vector2f& hotSpot)
{
    CursorManager<int>& manager = GetCursorManager();
    // Tested after the manager is fetched, so a call without a texture still creates it, with
    // m_Initialized false.
    if (texture == nullptr)
        return;
    QuarnCursor<int> cursor;
    cursor.handle = 0;
    cursor.textureInstanceID = texture->GetInstanceID();
    cursor.hotSpot = hotSpot;
    manager.m_CurrentCursor = cursor;
    manager.m_DefaultCursor = cursor;
    manager.m_Initialized = true;
}

void Cursors::CleanupCursors()
{
    QUARN_DELETE(gCursorManager, kMemManager);
}
