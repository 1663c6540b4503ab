#pragma once
// What the device did in one frame (draws, batching, time) and the screen's memory footprint.
// Every device keeps a current record and a saved copy.

#include <cstdint>

class GfxDeviceStats
{
public:
    struct StateStats
    {
        int counters[5] = {};
    };
    struct DrawStats
    {
        int calls = 0;
        int tris = 0;
        int trisSent = 0;
        int verts = 0;
    };
    struct BatchStats
    {
        int batches = 0;
        int batchedCalls = 0;
        int batchedTris = 0;
        int batchedVerts = 0;
    };
    // Meshes skinned on the GPU this frame and their vertices.
    struct SkinStats
    {
        int meshes = 0;
        int vertices = 0;
    };
    struct ClientStats
    {
        int counters[5] = {};
    };
    struct ScreenStats
    {
        int width = 64;
        int height = 64;
        int frontBufferBPP = 4;
        int backBufferBPP = 4;
        int depthBPP = 4;
        int antiAliasing = 0;
        int screenBytes = 64 * 64 * 12;
        int64_t renderTextureBytes = 0;
    };

    GfxDeviceStats() = default;
    virtual ~GfxDeviceStats() = default;

    // Negative byte counts and sample counts keep the stored value.
    virtual void SetScreenParams(int width, int height, int backBufferBPP, int frontBufferBPP, int depthBPP,
                                 int antiAliasing);
    virtual void AccumulateUsedTextureUsage() {}

    // Zeroes the state, draw, batching and client counters and the draw, batching and further times.
    void ResetFrame();
    void ResetClientStats();

    void BeginFrameStats();
    void EndClientFrameStats();
    void EndRenderFrameStats();

    // Counters, times and the render frame time.
    void CopyAllDrawStats(const GfxDeviceStats& from);
    // Client counters and the client frame time.
    void CopyClientStats(const GfxDeviceStats& from);

    // Back ends add to these at each draw.
    void AddDrawCall(int primitives, int vertices)
    {
        m_Draw.calls += 1;
        m_Draw.tris += primitives;
        m_Draw.trisSent += primitives;
        m_Draw.verts += vertices;
    }

    void AddSkinnedMesh(int vertices)
    {
        m_Skin.meshes += 1;
        m_Skin.vertices += vertices;
    }
    const SkinStats& GetSkinStats() const { return m_Skin; }

    StateStats& GetStateStats() { return m_State; }
    DrawStats& GetDrawStats() { return m_Draw; }
    const DrawStats& GetDrawStats() const { return m_Draw; }
    BatchStats& GetBatchStats() { return m_Batch; }
    const BatchStats& GetBatchStats() const { return m_Batch; }
    ClientStats& GetClientStats() { return m_Client; }
    const ClientStats& GetClientStats() const { return m_Client; }
    const ScreenStats& GetScreenStats() const { return m_Screen; }
    int64_t& RenderTextureBytes() { return m_Screen.renderTextureBytes; }
    // Caster parts drawn into shadow maps this frame.
    int& ShadowCasters() { return m_ShadowCasters; }

    int64_t& DrawTime() { return m_DrawTime; }
    int64_t& BatchTime() { return m_BatchTime; }
    int64_t& FurtherTime() { return m_Further; }
    double GetFrameStartTime() const { return m_FrameStart; }
    float GetClientFrameTime() const { return m_ClientFrameTime; }
    float GetRenderFrameTime() const { return m_RenderFrameTime; }
    // The threaded device takes the time its two sides waited for each other out of these.
    void SetClientFrameTime(float time) { m_ClientFrameTime = time; }
    void SetRenderFrameTime(float time) { m_RenderFrameTime = time; }
    bool IsInsideFrame() const { return m_InsideFrame; }

private:
    StateStats m_State;
    DrawStats m_Draw;
    BatchStats m_Batch;
    SkinStats m_Skin;
    int m_ShadowCasters = 0;
    int64_t m_DrawTime = 0;
    int64_t m_BatchTime = 0;
    int64_t m_Further = 0;
    ClientStats m_Client;
    ScreenStats m_Screen;
    double m_FrameStart = 0.0;
    float m_ClientFrameTime = 0.0f;
    float m_RenderFrameTime = 0.0f;
    bool m_InsideFrame = false;
};
