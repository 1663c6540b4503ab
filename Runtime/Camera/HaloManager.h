#pragma once

// The per-scene manager (context slot 19) of light halos: one record per halo, all drawn as one
// triangle strip in view space among the transparent objects (camera renderable, queue 3000).

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class HaloManager : public LevelGameManager, public Renderable
{
    REGISTER_DERIVED_CLASS(HaloManager, LevelGameManager)

    struct Halo
    {
        Vector3f position = Vector3f(0, 0, 0);
        ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
        float size = 1.0f;
        int32_t handle = 0;
        uint32_t layers = 1;
    };

    // One vertex of the strip: position, colour and first texture coordinate (channel mask 0x0D).
    struct Vertex
    {
        Vector3f position;
        ColorRGBA32 color;
        float u, v;
    };
    static constexpr int kVerticesPerHalo = 21;
    static constexpr int kMaxHalos = 3120;
    static constexpr int kRenderQueue = 3000;

    HaloManager(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void RenderRenderable(const CullResults& cullResults) override;

    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, unsigned layers);
    void DeleteHalo(int handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    // Writes the strips of the visible halos in view space into `out` (room for 21 vertices per
    // halo); the number of halos written.
    static int WriteHaloStrips(const Halo* halos, int count, const Matrix4x4f& worldToCamera, unsigned cullingMask,
                               Vertex* out);

protected:
    ~HaloManager() override;

private:
    std::vector<Halo> m_Halos;
};

void RegisterClass_HaloManager();
HaloManager& GetHaloManager();
HaloManager* GetHaloManagerPtr();
