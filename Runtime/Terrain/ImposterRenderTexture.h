#pragma once

// The tree imposter texture: one render texture with a full-height cell per prototype, pictured by a
// hidden orthographic camera from the rendering camera's pitch and yaw. The pictures are taken again
// after a turn of a tenth of a degree, a lost surface or a colour-space change.

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Camera;
class RenderTexture;

class ImposterRenderTexture
{
public:
    explicit ImposterRenderTexture(const TreeDatabase& database);
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    // True when the texture object was replaced (the billboard material must follow it).
    bool UpdateImposters(const Camera& camera);
    void UpdateImposter(const Rectf& area, const TreeDatabase::Prototype& prototype);
    void GetBillboardParams(float& angleFactor, float& offsetFactor) const;
    static RenderTexture* CreateImposterRT(int width, int height);

    bool IsSupported() const { return m_Supported; }
    RenderTexture* GetTexture() const { return m_Texture; }
    Camera* GetCamera() const { return m_Camera; }
    const std::vector<Rectf>& GetAreas() const { return m_Areas; }
    const Matrix4x4f& GetCameraMatrix() const { return m_CameraMatrix; }
    // How often the cells were pictured.
    int GetRenderCount() const { return m_RenderCount; }

private:
    const TreeDatabase* m_Database;
    std::vector<Rectf> m_Areas;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Texture = nullptr;
    bool m_Supported = false;
    float m_AngleX;
    float m_AngleY;
    int m_CellSize = 256;
    int m_MaxTextureWidth = 2048;
    Matrix4x4f m_CameraMatrix;
    int m_RenderCount = 0;
};

// Render to texture is possible on this device.
bool TreeRenderTexturesAvailable();
