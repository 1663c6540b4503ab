#pragma once

// A camera's chain of image effects: callbacks that each read a source render texture and write a
// destination. Filters marked to run right after the opaque objects form one list, the rest another,
// both in the order of their components on the game object. The chain renders into temporary
// textures it prepares before the opaque objects, runs each list ping-ponging through temporaries
// (switching from HDR to LDR where a filter asks) and hands the last result to the final target.
// Also the full-screen blit of scripts, cameras and the shell's frame copy.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class RenderTexture;
class Texture;
namespace Quarn
{
class Component;
class Material;
}

typedef void (*ImageFilterCallback)(Quarn::Component* component, RenderTexture* source, RenderTexture* dest);

struct ImageFilter
{
    Quarn::Component* component = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

// The component's position in its game object's component list; -1 without a game object.
int GetImageFilterSortIndex(Quarn::Component* component);

class ImageFilters
{
public:
    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    void AddImageFilter(const ImageFilter& filter);
    // Every entry of that component and callback leaves both lists. While a chain runs, removed
    // entries are skipped and erased when it ends, and added ones join when it ends.
    void RemoveImageFilter(const ImageFilter& filter);
    bool HasAfterOpaqueFilters() const { return !m_AfterOpaqueFilters.empty(); }
    bool HasAfterEverythingFilters() const { return !m_AfterEverythingFilters.empty(); }
    bool IsEmpty() const { return m_AfterOpaqueFilters.empty() && m_AfterEverythingFilters.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const std::vector<ImageFilter>& GetAfterEverythingFilters() const { return m_AfterEverythingFilters; }

    // Takes the temporary targets the camera renders into (camera-sized).
    void Prepare(bool forceIntoRT, bool hdr, int antiAliasing);
    RenderTexture* GetTargetBeforeOpaque() const { return m_TargetBeforeOpaque; }
    RenderTexture* GetTargetAfterOpaque(bool forceIntoRT, bool usingScreenToComposite) const;
    RenderTexture* GetTargetFinal() const { return m_TargetFinal; }
    // Runs the after-opaque list (afterOpaque) or the other one, ending in finalTarget; the run after
    // everything also returns both prepared targets.
    void DoRender(RenderTexture* finalTarget, bool forceIntoRT, bool afterOpaque, bool usingScreenToComposite, bool hdr);

    // Copies source into dest with the "Hidden/BlitCopy" material.
    static void Blit(Texture* source, RenderTexture* dest);
    // Draws every pass of the material (pass -1) or one pass over dest, with source as _MainTex.
    static void Blit(Texture* source, RenderTexture* dest, Quarn::Material* material, int pass, bool setRenderTarget);
    static void DrawQuadNoGPUTimestamp(GfxDevice& device, bool invertY, float uScale, float vScale);
    static void SetCurrentRenderTarget(RenderTexture* rt, uint32_t flags);

private:
    RenderTexture* SwitchTargetToLDR(RenderTexture* rt, bool sRGB);
    void ReleaseTargetForLDR(RenderTexture*& rt);
    void ApplyPendingChanges();

    std::vector<ImageFilter> m_AfterOpaqueFilters;
    std::vector<ImageFilter> m_AfterEverythingFilters;
    RenderTexture* m_TargetBeforeOpaque = nullptr;
    RenderTexture* m_TargetAfterOpaque = nullptr;
    RenderTexture* m_TargetFinal = nullptr;
    // Changes asked for while a list runs: applied once it ends, so the running list stays intact.
    std::vector<ImageFilter> m_PendingAdds;
    int m_RunningDepth = 0;
    bool m_HasRemovedEntries = false;
};

// The colour and depth surfaces drawing into rt goes to: the chain's final image keeps the depth
// buffer of the camera's rendering; null rt means the back buffer.
void GetDestRenderTargetSurfaces(RenderTexture* rt, RenderSurfaceHandle& color, RenderSurfaceHandle& depth);
