#pragma once

// The pool of temporary render textures: a released texture keeps its surfaces and is handed back to
// the next request with exactly its description; one nobody asked for during the frames to keep is
// destroyed. One manager for the whole program.

#include <cstddef>
#include <list>
#include <set>

class RenderTexture;

class RenderBufferManager
{
public:
    // Request flags.
    enum { kCubemap = 1, kForScript = 2, kSampleOnlyDepth = 4 };

    static void InitRenderBufferManager();
    static void CleanupRenderBufferManager();

    // A width or height below 1 is relative to the current camera: -n divides its size by n, 0 or
    // more takes it whole (both sides are replaced). Null for an impossible request.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, unsigned flags = 0,
                                 int readWrite = 0, int antiAliasing = 1);
    void ReleaseTempBuffer(RenderTexture* texture);
    void GarbageCollect(int framesToKeep);
    // Destroys every texture of the manager, taken or free.
    void Cleanup();

    int GetCreatedCount() const { return m_CreatedCount; }
    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetTakenCount() const { return m_Taken.size(); }

private:
    struct FreeEntry
    {
        int frame;
        int textureID;
    };
    std::list<FreeEntry> m_Free; // oldest release first
    std::set<int> m_Taken;       // instance ids
    int m_CreatedCount = 0;
    int m_Frame = 0;
};

RenderBufferManager* GetRenderBufferManagerPtr();
RenderBufferManager& GetRenderBufferManager();
