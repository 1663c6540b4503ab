#pragma once
// What the running GPU and driver can do. One process-wide record, gGraphicsCaps, constructed with
// conservative defaults; the selected device fills it at start-up (InitGLES30 and the OpenGL ES 2.0
// and Metal set-ups), SharedCapsPostInitialize finishes it, and everything else only reads it.

#include <string>

enum
{
    kGraphicsCapsTextureFormatCount = 60,
    kGraphicsCapsRenderTextureFormatCount = 24,
};

// The OpenGL ES part, at the end of GraphicsCaps; g_GraphicsCapsGLES points at it once the
// common OpenGL ES set-up ran.
struct GraphicsCapsGLES
{
    int maxAttributes = 0;         // GL_MAX_VERTEX_ATTRIBS (ES 3.0 caps it at 11)
    int maxVaryings = 0;           // GL_MAX_VARYING_VECTORS
    int maxSamples = 0;            // read with maxSamplesQuery when multisampling exists
    int maxVertexTextureUnits = 0; // GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS
    int maxSamplesQuery = 0;       // the GL enum that gives the sample count
    int halfFloatType = 0;         // GL_HALF_FLOAT_OES or GL_HALF_FLOAT

    bool isPVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;

    bool hasBinaryShaders = false;
    bool useUniformBuffersForBuiltins = false;
    bool hasDebugMarkers = false;
    bool highpFragmentDefault = false;
    bool avoidPartialBufferUpdates = false;
    bool hasAlphaTestQCOM = false;
    bool hasDebugKHR = false;
    bool singleOrphanedSharedBuffers = false;
    bool alphaTestRefWorkaround = false;
    bool clientMemoryDynamicGeometry = false;
    bool clientMemoryCustomIndices = false;
    bool hasDepth24 = false;
    bool hasMapBufferOES = false;
    bool hasMapBufferRangeEXT = false;
    bool hasDiscardFramebuffer = false;
    bool hasHalfFloatLinear = false;
    bool hasMSAAResolve = false;
    bool hasMSAARenderToTextureExt = false;
    bool partialColorMaskWorkaround = false;
    bool maliWorkaround = false;
    bool adrenoUploadFlush = false;
    bool forceVBOForDynamicVertices = false;
    bool emulateZeroWriteMask = false;
    bool hasNonLinearDepth = false;
    bool hasDrawBuffers = false;

    int maxUniformBlockSize = 0;        // ES 3.0: bytes
    int maxVertexUniformComponents = 0; // ES 3.0

    bool mapDynamicVertexStreams = false;
    bool hasTransformFeedbackSkinning = false;
    bool allowUniformBufferBones = false;
    bool neverMapDynamicGeometry = false;
    bool emulatorWorkarounds = false; // the Mali emulator: glFlush before transform-feedback skinning
};

struct GraphicsCaps
{
    GraphicsCaps();
    ~GraphicsCaps();
    GraphicsCaps(const GraphicsCaps&) = default;
    GraphicsCaps& operator=(const GraphicsCaps&) = default;

    std::string rendererName;  // GL_RENDERER
    std::string vendorName;    // GL_VENDOR
    std::string driverVersion; // GL_VERSION
    std::string fixedVersion;
    std::string driverDetail; // what follows "OpenGL ES <n>" in the version, else "n/a"
    int vendorId = 0;
    int rendererId = 0;

    int shaderLevel = 20;
    float videoMemoryMB = 16.0f;
    int maxVertexLights = 8;
    int maxAnisotropy = 1;
    int maxTexImageUnits = 8;
    int maxTexCoords = 1;
    int maxTexUnits = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxMRTs = 1;

    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasFixedFunction = true; // kept on OpenGL ES, which emulates it with generated programs
    bool hasMultiSample = false;
    bool hasMultiSampleRenderToTexture = false;
    bool hasColorBlendFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSub = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool jpegLoadFlag = false;
    bool hasRenderTextureMips = false;

    // One flag per TextureFormat and RenderTextureFormat value.
    bool supportsTextureFormat[kGraphicsCapsTextureFormatCount];
    bool supportsRenderTextureFormat[kGraphicsCapsRenderTextureFormatCount];

    int npotTextureLevel = 0; // 0 none, 1 restricted, 2 full
    int npotRenderTextureLevel = 0;
    bool compressedNeedsPOT = false;
    bool hasSRGB = false; // sRGB textures and render targets can be read and written
    bool hasViewportClear = true;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3D = false;
    bool has3DTexture = false; // volume textures can be sampled
    bool hasStencil = false;
    bool hasDepthStencilAsStencil = false;
    bool hasNativeDepthTexture = false;
    bool hasStencilInDepthTexture = false;
    bool hasShadowCompare = false;
    bool forwardShadowFlag = true;
    bool clearAfterDiscard = false;
    bool bindRenderTargetImmediately = false;
    bool hasTwoSidedStencil = false;
    bool forwardMultiTexture = true;
    bool hasCompressedVertexChannels = false;
    bool needsBGRAVertexColors = false;
    bool fontTextureFlag = false;
    bool passSupportFlag = true;
    bool hasDeferredLighting = false;
    bool disableSoftShadows = false;
    bool rtDepthStencilFlag = false;
    bool meshBatchFlag = false;
    bool noCubeRTMips = false;
    bool noVolumeRTMips = false;
    bool shadowKeywordFlag = false;

    GraphicsCapsGLES gles;

    // The OpenGL ES 3.0 set-up, with the device's context current (defined by that back end).
    void InitGLES30();
    // The OpenGL ES 2.0 set-up, with the device's context current (defined by that back end).
    void InitGLES20();
    // The Metal set-up: fixed values, the renderer named after the Metal device (defined by that back end).
    void InitMetal(const std::string& deviceName);
    // The reason the GPU cannot run the engine; empty when it can.
    std::string CheckGPUSupported() const;
    // Finishes the record after a back end filled it.
    void SharedCapsPostInitialize();
};

extern GraphicsCaps gGraphicsCaps;
extern GraphicsCapsGLES* g_GraphicsCapsGLES;
