# The module table: each library of the engine, the folders (and single headers) it owns and the
# modules it may use. Links and the include check are derived from it (quarn_finish_modules in
# cmake/QuarnBuild.cmake, cmake/CheckModuleIncludes.cmake, test ModuleIncludes).
#   USES     modules it calls: linked, and their headers may be included
#   CYCLE    upward uses the design requires: linked too, and declared here rather than hidden
#   HEADERS  modules it takes only header-only declarations from (flags, templates): not linked
# A new module adds one row. Its sources living in another module's folder need no entry (a source
# and the header of the same name belong to the library that compiles the source); a header there
# without a source of its name goes into FILES.

# Platform stand-ins: below the whole engine.
quarn_module(QuarnPlatformSearchPaths FOLDERS Platform/SearchPaths)
quarn_module(PlatformSystemLog FOLDERS Platform/SystemLog)
quarn_module(Oxbind FOLDERS Platform/Oxbind USES QuarnPlatformSearchPaths)
quarn_module(QuarnPlatformUserDefaults FOLDERS Platform/UserDefaults USES QuarnPlatformSearchPaths)
quarn_module(PlatformProphecySDK FOLDERS Platform/ProphecySDK)
quarn_module(PlatformUIKit FOLDERS Platform/UIKit)
quarn_module(PlatformEAGL FOLDERS Platform/EAGL USES PlatformUIKit)
quarn_module(PlatformURLConnection FOLDERS Platform/URLConnection USES PlatformUIKit)
quarn_module(PlatformCoreMotion FOLDERS Platform/CoreMotion)
quarn_module(PlatformGameController FOLDERS Platform/GameController)
quarn_module(PlatformCoreLocation FOLDERS Platform/CoreLocation)
quarn_module(PlatformAdKit FOLDERS Platform/AdKit USES PlatformUIKit)
quarn_module(PlatformMediaPlayer FOLDERS Platform/MediaPlayer USES PlatformUIKit)
quarn_module(PlatformPhysicsKit FOLDERS Platform/PhysicsKit)
quarn_module(PlatformAudioKit FOLDERS Platform/AudioKit)
quarn_module(PlatformOcclusionKit FOLDERS Platform/OcclusionKit)
quarn_module(PlatformSubstanceKit FOLDERS Platform/SubstanceKit)
quarn_module(PlatformGameKit FOLDERS Platform/GameKit USES PlatformUIKit)
quarn_module(PlatformCoreVideo FOLDERS Platform/CoreVideo)
quarn_module(PlatformCameraCapture FOLDERS Platform/CameraCapture USES PlatformCoreVideo PlatformUIKit)
quarn_module(PlatformVideoPlayback FOLDERS Platform/VideoPlayback USES PlatformCoreVideo PlatformUIKit)
quarn_module(PlatformMetal FOLDERS Platform/Metal)
quarn_module(PlatformNativeDialogs FOLDERS Platform/NativeDialogs USES PlatformUIKit Oxbind)
quarn_module(PlatformAdMediation FOLDERS Platform/AdMediation USES Oxbind)
quarn_module(PlatformStoreKit FOLDERS Platform/StoreKit USES PlatformUIKit)

# The foundations call each other (the memory manager logs and locks, the log sink allocates): one library.
quarn_module(QuarnFoundation
  FOLDERS Runtime/Allocator Runtime/Threads Runtime/Utilities Runtime/Profiler Runtime/File
  USES QuarnPlatformSearchPaths QuarnPlatformUserDefaults)
# Device facts the shell answers (its C functions): linked only by programs that have the shell.
quarn_module(QuarnSystemInfoShell USES QuarnFoundation)
# Curves and gradients name the transfer flags in their transfer templates.
quarn_module(QuarnMath FOLDERS Runtime/Math USES QuarnFoundation HEADERS QuarnSerializeCore)
quarn_module(QuarnGeometry FOLDERS Runtime/Geometry USES QuarnMath QuarnTess)
# The triangle stripper (our own, under External/).
quarn_module(QuarnTristripper FOLDERS External/Tristripper)
# The polygon tessellator (our own, under External/).
quarn_module(QuarnTess FOLDERS External/libtess2)
# The navigation-mesh core and the crowd (our own, under External/); the crowd's stages run on the
# scheduler in QuarnFoundation.
quarn_module(QuarnRecast FOLDERS External/Recast USES QuarnFoundation)
# The transfer machinery; the stored form of an object reference (TransferPPtr.h) is a template that
# resolves ids through the object model and the persistent manager where it is used.
quarn_module(QuarnSerializeCore FOLDERS Runtime/Serialize USES QuarnGeometry
  HEADERS QuarnBaseClasses QuarnSerialize)
# The animation core (Runtime/kinetra): its records are laid out as blobs through the blob writer.
quarn_module(QuarnKinetra FOLDERS Runtime/kinetra USES QuarnFoundation QuarnSerializeCore HEADERS QuarnMath)
# The object model calls the persistent manager and the scripting back end through their declared
# operations, and keeps the lightmap settings (which hold textures and light probes) until the
# graphics library exists: all three sit above it.
quarn_module(QuarnBaseClasses
  FOLDERS Runtime/BaseClasses Runtime/Containers Runtime/Core Runtime/Modules Runtime/Interfaces
  USES QuarnSerializeCore
  CYCLE QuarnSerialize QuarnScripting QuarnGraphics)
quarn_module(QuarnSerialize
  FILES Runtime/Serialize/PersistentManager.h Runtime/Serialize/PathNamePersistentManager.h
        Runtime/Serialize/SerializedFile.h Runtime/Serialize/SerializedFileWriter.h
        Runtime/Serialize/Internal/Remapper.h Runtime/Serialize/LoadProgress.h
  USES QuarnBaseClasses)
quarn_module(QuarnGameCode FOLDERS Runtime/GameCode USES QuarnSerialize QuarnInput)
quarn_module(QuarnManagerLoading USES QuarnSerialize QuarnGameCode)
# The mesh asset uploads through the device and copies itself through the serialized form.
# Renderers register in the render scene, ask LOD groups for their levels and instantiate materials,
# mesh batching reads the build settings and sprite renderers take their default material from the
# built-in resources: upward uses.
quarn_module(QuarnFilters FOLDERS Runtime/Filters USES QuarnBaseClasses QuarnShaders QuarnGraphics QuarnGfxDevice QuarnSerialize
  QuarnGameCode QuarnInput
  CYCLE QuarnRenderScene QuarnShaderAsset QuarnSettings QuarnAssets
  HEADERS QuarnAnimation)
# The graphics capabilities.
# The device's value types (GfxDeviceTypes.h) are plain declarations the property blocks name.
# The shader grammar turns channel names into channels through the device's channel table.
quarn_module(QuarnShaders FOLDERS Runtime/Shaders USES QuarnMath CYCLE QuarnGfxDevice HEADERS QuarnBaseClasses)
# Texture uploads name the texture format codes (a header of the image module).
quarn_module(QuarnGfxDevice FOLDERS Runtime/GfxDevice USES QuarnShaders CYCLE QuarnLumaform HEADERS QuarnImage)
# The OpenGL ES layer: what both versions share and each version's entry points and capabilities.
quarn_module(QuarnGfxDeviceGLES
  FOLDERS Runtime/GfxDevice/opengles Runtime/GfxDevice/opengles20 Runtime/GfxDevice/opengles30
  USES QuarnGfxDevice QuarnLumaform QuarnShaders QuarnImage QuarnMath QuarnFoundation)
# The threaded device: the command-stream client and the render-thread worker over the real device;
# the default render-texture format over OpenGL ES 2.0 is the colour format of that device's surface.
quarn_module(QuarnGfxDeviceThreaded FOLDERS Runtime/GfxDevice/threaded
  USES QuarnGfxDevice QuarnGfxDeviceGLES QuarnLumaform QuarnShaders QuarnImage QuarnMath QuarnFoundation)
# The Metal device; clears inside an open pass are drawn by the graphics helper.
quarn_module(QuarnGfxDeviceMetal FOLDERS Runtime/GfxDevice/metal
  USES QuarnNullGfxDevice QuarnGfxDevice QuarnGraphics QuarnLumaform QuarnShaders QuarnImage QuarnMath QuarnFoundation PlatformMetal)
# The shader run time's own library: programs and keyword variants over the device.
# Its loader links fallbacks and dependencies through the shader name registry (a declared cycle).
quarn_module(QuarnLumaform FOLDERS External/lumaform USES QuarnGfxDevice QuarnShaders CYCLE QuarnShaderAsset
  HEADERS QuarnGraphics)
# The shader asset, the shader name registry and materials (files in Runtime/Shaders); the error and
# clear shaders come from the built-in resources.
quarn_module(QuarnShaderAsset USES QuarnLumaform QuarnTextAsset QuarnAssets QuarnShaders QuarnGfxDevice)
# The device without a graphics API (files in Runtime/GfxDevice), above the shader run time whose
# programs it frees.
quarn_module(QuarnNullGfxDevice USES QuarnGfxDevice QuarnLumaform QuarnShaders QuarnMath)
# Texture formats, images and software decoders over the imaging core; its files sit in
# Runtime/Graphics beside the graphics module's.
quarn_module(QuarnImage FILES Runtime/Graphics/TextureWrapMode.h USES QuarnMath PlatformProphecySDK)

# The application shell: reaches the engine only through its C entry points.
quarn_module(QuarnShell FOLDERS Classes
  USES PlatformUIKit PlatformEAGL PlatformURLConnection PlatformSystemLog PlatformCoreMotion
       PlatformGameController PlatformAdKit PlatformMediaPlayer PlatformCoreVideo PlatformCameraCapture PlatformVideoPlayback PlatformMetal
  HEADERS PlatformCoreLocation)

# Streamed asset containers, their storage and the web stream (the design keeps them in the
# platform layer's folder), the download cache and the download objects.
quarn_module(QuarnWebVerification USES QuarnFoundation)
quarn_module(QuarnCachingManager USES QuarnFoundation QuarnPlatformSearchPaths QuarnWebVerification)
quarn_module(QuarnWebPlugin FOLDERS PlatformDependent/CommonWebPlugin
  USES QuarnSerialize QuarnWebVerification QuarnCachingManager)
quarn_module(QuarnExport FOLDERS Runtime/Export USES QuarnGameCode QuarnWebPlugin)

# The scripting back end over the C# run time; the object model calls it (declared cycle above).
# Coroutines wait on download objects (QuarnExport).
quarn_module(QuarnScripting FOLDERS Runtime/Scripting Runtime/Mono USES Oxbind QuarnGameCode QuarnTextAsset QuarnGUIStyle QuarnExport
  QuarnCamera HEADERS QuarnGraphics QuarnAnimation)
# The GUI style record (a file in Runtime/IMGUI): script fields of style type serialize through it,
# so it sits below the scripting back end, apart from the rest of the GUI.
quarn_module(QuarnGUIStyle USES QuarnBaseClasses QuarnMath)
# Text assets (Runtime/Scripting/TextAsset): the base of script assets and shaders.
quarn_module(QuarnTextAsset USES QuarnBaseClasses)
quarn_module(QuarnInput FOLDERS Runtime/Input USES QuarnBaseClasses)
# The engine's platform layer: touch and motion input, the mouse simulation, the view record and
# screen manager, the rendering-context glue, the on-screen keyboard, movies and the web view.
quarn_module(QuarniPhonePlayer FOLDERS PlatformDependent/iPhonePlayer
  USES QuarnInput QuarnSettings QuarnShell PlatformUIKit PlatformEAGL PlatformMediaPlayer QuarnCamera
       QuarnGfxDeviceGLES QuarnGfxDeviceMetal QuarnVideo QuarnGraphics QuarnSerialize PlatformURLConnection
       PlatformCoreMotion)

# The social layer over the game-service stand-in: results reach the script side's platform class.
quarn_module(QuarnGameKit FOLDERS External/GameKit
  USES PlatformGameKit PlatformUIKit PlatformSystemLog QuarnScripting QuarnGraphics QuarnImage QuarnFoundation)

# Web requests over the shell's URL connection (a file in PlatformDependent/iPhonePlayer).
quarn_module(QuarniPhoneWWW USES QuarnExport QuarnShell QuarnWebPlugin QuarnFoundation)

# Notifications and pending platform events (a file in PlatformDependent/iPhonePlayer): static
# script calls once per frame.
quarn_module(QuarnPlatformEvents USES QuarnScripting PlatformUIKit)

# The Resources container, built-in resources, asset bundles and the unloading of unused assets
# (files in Runtime/Misc); mesh filters are called through their declared operations.
quarn_module(QuarnAssets USES QuarnSerialize QuarnGameCode QuarnFilters QuarnScripting)

# Textures so far (the rest of Runtime/Camera is declared, with test stand-ins until its issues
# land): uploads through the device, material slots of the shader run time, texels through the image
# module, reloads from disk through the persistent manager.
# Render textures bind the back buffer at the render manager's window rectangle and the pool sizes
# camera-relative requests from the current camera: a declared cycle with the camera module.
quarn_module(QuarnGraphics FOLDERS Runtime/Graphics Runtime/Camera
  USES QuarnBaseClasses QuarnSerialize QuarnGfxDevice QuarnLumaform QuarnShaders QuarnImage QuarnMath
    QuarnTristripper
  CYCLE QuarnCamera)


# Animation clips and the motion base over the animation core, and legacy animation: states, the
# component, its manager (filling the player loop's legacy hooks), the curve binder (transforms,
# fields through type trees, materials, blend shapes, game-object activity) and event dispatch to
# scripts. Renderers, sprite renderers, script components and the physics modules take the binding
# and root-motion declarations from its headers alone until the binding cache lands.
quarn_module(QuarnAnimation FOLDERS Runtime/Animation
  USES QuarnBaseClasses QuarnSerialize QuarnKinetra QuarnMath QuarnGeometry QuarnGraphics QuarnFilters QuarnShaders
    QuarnInput QuarnPlayer QuarnScripting QuarnGameCode)

# Video textures: the picture buffer, its bordered upload and the list the core updates (the
# web-camera texture itself is the platform layer's).
quarn_module(QuarnVideo FOLDERS Runtime/Video USES QuarnGraphics QuarnGfxDevice QuarnBaseClasses QuarnImage QuarnMath QuarnFoundation)

# Procedural materials and textures over the procedural-texture kit (files in Runtime/Graphics):
# materials above the shader asset, textures above the graphics module, the time input from the
# time manager.
quarn_module(QuarnSubstance FILES Runtime/Graphics/SubstanceInput.h
  USES QuarnGraphics QuarnShaderAsset QuarnInput QuarnSerialize QuarnBaseClasses QuarnLumaform QuarnShaders QuarnGfxDevice
    QuarnImage QuarnMath QuarnFoundation PlatformSubstanceKit)

# The immediate-mode GUI's text layout: UTF-16 strings and rich-text tags, the layout generator and
# the cache of text meshes (meshes drawn through the device's dynamic buffer, frames from the time
# manager, the built-in font from the built-in resources, script strings borrowed through the back
# end). The vertex record it writes is the canvas's (Runtime/UI/UIVertex.h).
# The GUI beside it: state, clip stack, styles drawn through the clip texture (textures, materials,
# pixel matrices, the screen size) and measured. Style backgrounds are drawn by the legacy screen GUI's
# DrawGUITexture, a library above this one: a declared cycle.
quarn_module(QuarnIMGUI FOLDERS Runtime/IMGUI FILES Runtime/UI/UIVertex.h
  USES QuarnGUIStyle QuarnFilters QuarnAssets QuarnScripting QuarnGfxDevice QuarnShaders QuarnInput QuarnGeometry QuarnBaseClasses
       QuarnMath QuarnFoundation QuarnCamera QuarnSettings QuarnGraphics QuarnShaderAsset QuarnLumaform
  CYCLE QuarnGUILayer)

# Fonts (files in Runtime/Filters/Misc, and the system font table of the platform layer's folder):
# the font asset, dynamic fonts over FreeType and their glyph texture, system fonts, text meshes (a
# mesh renderer draws them). Above the text
# layout, whose font seam it implements and whose cache it flushes; the folder list and the system
# version flags come from the shell.
quarn_module(QuarnFonts FOLDERS Runtime/Filters/Misc
  USES QuarnIMGUI QuarnAssets QuarnScripting QuarnShaderAsset QuarnGraphics QuarnGfxDevice QuarnShaders QuarnSerialize
       QuarnBaseClasses QuarnMath QuarnFoundation QuarnSystemInfoShell QuarnShell QuarnFilters QuarnGeometry)

# The build, player and quality settings and the engine's screen manager (files in Runtime/Misc and
# Runtime/Graphics). Textures and the LOD group manager are called through declared operations whose
# modules come later.
# The screen manager base makes the platform's screen manager (CreatePlatformScreenManager): an
# upward call into the platform layer.
quarn_module(QuarnSettings USES QuarnSerialize QuarnShaders QuarnGfxDevice HEADERS QuarnGraphics QuarnShaderAsset
  CYCLE QuarniPhonePlayer QuarnRenderScene)

# The render scene registry, scene culling and LOD selection (files in Runtime/Camera): what every
# program with renderers links, apart from the cameras. Culling calls the lights' culling, which the
# camera module compiles: a declared cycle.
quarn_module(QuarnRenderScene USES QuarnFilters QuarnBaseClasses QuarnGeometry QuarnMath PlatformOcclusionKit HEADERS QuarnGraphics
  CYCLE QuarnCamera)

# Cameras, the render manager and the graphics settings (files in Runtime/Camera beside the declared
# graphics module's headers). Render textures are called through their declared operations.
quarn_module(QuarnCamera USES QuarnRenderScene PlatformOcclusionKit QuarnGameCode QuarnFilters QuarnSettings QuarnGfxDevice QuarnShaders QuarnGeometry QuarnMath
    QuarnShaderAsset QuarnLumaform QuarnInput QuarnGraphics)

# The legacy screen GUI (Runtime/Camera/RenderLayers): the GUI layer and its text and texture
# elements, above the cameras and the fonts; cameras reach the layer through the renderer it sets
# (SetGUILayerRenderer).
quarn_module(QuarnGUILayer FOLDERS Runtime/Camera/RenderLayers
  USES QuarnCamera QuarnFonts QuarnIMGUI QuarnFilters QuarnAssets QuarnShaderAsset QuarnLumaform QuarnGraphics QuarnGfxDevice
       QuarnShaders QuarnGameCode QuarnSerialize QuarnBaseClasses QuarnMath QuarnFoundation)

# Wind zones and gradient noise (terrain trees, particles): zones sit on transforms and read the clock.
quarn_module(QuarnTerrain FOLDERS Runtime/Terrain USES QuarnCamera QuarnFilters QuarnShaders QuarnGfxDevice QuarnGraphics QuarnInput QuarnGeometry QuarnMath QuarnFoundation PlatformPhysicsKit
  HEADERS QuarnDynamics)

# Audio: the audio manager and module over the audio kit.
# Script filters call script components through the scripting back end.
quarn_module(QuarnAudio FOLDERS Runtime/Audio USES PlatformAudioKit QuarnGameCode QuarnInput QuarnSettings QuarnExport QuarnSerialize
  QuarnScripting QuarnVideo)

# The module-based particle system: the particle buffer, curves, gradients, the modules and the
# component with its update on the job scheduler (frame time, quality level's ray budget, physics
# gravity through its interface, wind zones, meshes for the mesh shape) and its renderer, which
# draws through the graphics device's dynamic buffer and registers with the batch renderer. It owns its folder inside
# Runtime/Graphics (the longer folder wins); the render manager waits for its jobs through the hook
# it sets there.
quarn_module(QuarnParticleSystem FOLDERS Runtime/Graphics/ParticleSystem
  USES QuarnBaseClasses QuarnInput QuarnSettings QuarnCamera QuarnTerrain QuarnFilters QuarnGfxDevice QuarnShaders
       QuarnShaderAsset QuarnMath QuarnGeometry QuarnFoundation)

# Level loading (files in Runtime/Misc): the preload thread, engine start-up and clean-up, scene
# completion. Neighbours not built yet are declared in its neighbour header.
quarn_module(QuarnLevelLoading
  FILES Runtime/Misc/LevelLoadingNeighbours.h
  USES QuarnAudio QuarnManagerLoading QuarnAssets QuarnFilters QuarnSettings QuarnInput QuarniPhonePlayer QuarnScripting
       QuarnGfxDevice QuarnShaders QuarnShaderAsset QuarnLumaform QuarnCamera QuarnSubstance QuarnIMGUI QuarnFonts
       QuarnGUILayer QuarnParticleSystem
  HEADERS QuarnGraphics)

# The player (files in Runtime/Misc): start-up and shut-down, the player loop and its hook table,
# level loading, pause, focus and quit, screenshots; the least forms of the subsystems it calls before they exist.
quarn_module(QuarnPlayerNeighbours USES QuarnLevelLoading QuarnShaders HEADERS QuarnGraphics QuarnLumaform)
quarn_module(QuarnPlayer
  USES QuarnExport QuarnGameKit QuarnSystemInfoShell QuarnRenderScene QuarnFilters QuarnLevelLoading QuarnPlayerNeighbours QuarnSettings QuarnInput QuarniPhonePlayer QuarnWebPlugin QuarnGameCode
       QuarnManagerLoading QuarnSerialize QuarnGfxDevice QuarnGfxDeviceGLES QuarnShaders QuarnScripting QuarnPlatformEvents
       QuarnShaderAsset QuarnCamera QuarnGraphics QuarnImage QuarnSubstance QuarnIMGUI QuarnFonts QuarnParticleSystem)

# 3D physics over the physics kit; it fills the player loop's hook slots (the player library). The
# terrain collider reads the terrain data; height maps rebuild their colliders through the hook the
# collider class sets.
quarn_module(QuarnDynamics FOLDERS Runtime/Dynamics
  USES PlatformPhysicsKit QuarnBaseClasses QuarnInput QuarnPlayer QuarnSerialize QuarnGameCode QuarnFilters QuarnGeometry
       QuarnScripting QuarnTerrain
  HEADERS QuarnAnimation)
# 2D physics over Box2D; it fills the player loop's 2D hook slots (the player library).
quarn_module(QuarnPhysics2D FOLDERS Runtime/Physics2D
  USES QuarnBaseClasses QuarnInput QuarnPlayer QuarnSerialize QuarnGameCode QuarnFilters QuarnTess QuarnScripting
  HEADERS QuarnGraphics QuarnAnimation)
# Navigation over the navigation-mesh core and the crowd; it fills the player loop's navigation hook
# slot (the player library). Agents take their default size from renderers' bounds.
quarn_module(QuarnNavMesh FOLDERS Runtime/NavMesh
  USES QuarnRecast QuarnBaseClasses QuarnInput QuarnPlayer QuarnSerialize QuarnGameCode QuarnFilters QuarnGeometry QuarnMath
       QuarnFoundation
  HEADERS QuarnGraphics)
# The canvas UI's native half: rect transforms, canvases and the canvas manager. It fills the player
# loop's canvas hook slots (the player library) and the cameras' standalone-render step.
quarn_module(QuarnUI FOLDERS Runtime/UI
  USES QuarnBaseClasses QuarnPlayer QuarnCamera QuarnFilters QuarnScripting QuarnSettings QuarnShaderAsset QuarnLumaform QuarnShaders
       QuarnGfxDevice QuarnGeometry QuarnMath QuarnSerialize QuarnGameCode QuarnFoundation QuarnGraphics)

# The engine's script assembly "QuarnEngine.dll" (Scripts/QuarnEngine): script classes on the C#
# run time only; they reach the engine through internal calls alone.
quarn_module(QuarnEngineAssembly FOLDERS Scripts/QuarnEngine USES Oxbind)
# The UI library's script assembly "QuarnEngine.UI.dll" (Scripts/QuarnEngine.UI), over the engine's.
quarn_module(QuarnEngineUIAssembly FOLDERS Scripts/QuarnEngine.UI USES QuarnEngineAssembly Oxbind)
# The framework's script assembly "VX.dll" (Scripts/VX), on the engine's and the UI library's
# assemblies (the bridge to canvas buttons).
quarn_module(VXAssembly FOLDERS Scripts/VX USES QuarnEngineUIAssembly QuarnEngineAssembly Oxbind)
# The game's script assembly "Tandrel.dll" (Scripts/Tandrel), on the engine's, the UI library's and the
# framework's assemblies, and the analytics client's (the game's custom events).
quarn_module(TandrelAssembly FOLDERS Scripts/Tandrel USES QuarnEngineUIAssembly QuarnEngineAssembly QuarnEngineCloudAnalyticsAssembly VXAssembly Oxbind)
# The analytics client's script assembly "QuarnEngine.Cloud.Analytics.dll" (Scripts/QuarnEngine.Cloud.Analytics).
quarn_module(QuarnEngineCloudAnalyticsAssembly FOLDERS Scripts/QuarnEngine.Cloud.Analytics USES QuarnEngineAssembly Oxbind)
# The tween engine's script assembly "DARuzuv.dll" (Scripts/DARuzuv), on the engine's assembly and the
# framework's (its transition derives from vxTransition).
quarn_module(DARuzuvAssembly FOLDERS Scripts/DARuzuv USES QuarnEngineAssembly VXAssembly Oxbind)
# The game's native plug-ins (Libraries/): the gallery entry point the screenshot code calls.
quarn_module(GalleryPlugin FOLDERS Libraries/SaveToGallery USES Oxbind)
# The game's share sheet (Libraries/ViewController): the native entries over the UIKit stand-in.
quarn_module(ViewControllerPlugin FOLDERS Libraries/ViewController USES PlatformUIKit Oxbind)
# The publisher's social page (Libraries/OpenFacebookPage): the native entry over the UIKit stand-in.
quarn_module(OpenFacebookPagePlugin FOLDERS Libraries/OpenFacebookPage USES PlatformUIKit Oxbind)
# The publisher's in-app ad browser (Libraries/AdWebViewController): a web view whose store links open the product sheet.
quarn_module(AdWebViewControllerPlugin FOLDERS Libraries/AdWebViewController USES PlatformUIKit PlatformStoreKit PlatformURLConnection)
# The publisher's cross-promotion interstitial (Libraries/Interstitiel, Libraries/AdsViewController): the feed, the
# interstitial view, its host controller and the native entry. Reachability comes from the engine's utilities.
quarn_module(InterstitielPlugin FOLDERS Libraries/Interstitiel Libraries/AdsViewController
  USES Oxbind PlatformUIKit PlatformStoreKit PlatformURLConnection PlatformSystemLog QuarnPlatformUserDefaults AdWebViewControllerPlugin QuarnFoundation)
# The publisher's application delegate (Libraries/NorvaneAppController), over the shell's.
quarn_module(NorvaneAppControllerPlugin FOLDERS Libraries/NorvaneAppController USES QuarnShell InterstitielPlugin PlatformUIKit PlatformStoreKit PlatformSystemLog)
# The analytics client's native functions (Libraries/QuarnEngineCloudiOS): bundle facts through the UIKit stand-in.
quarn_module(QuarnEngineCloudiOS FOLDERS Libraries/QuarnEngineCloudiOS USES PlatformUIKit Oxbind)
# The internal-call bindings (Classes/Native, apart from the shell's Classes): each binding calls one
# engine operation for a row of the assembly's table. The calls into the player and the shell are a
# library of their own with the full start-up table, which the object model's RegisterAllInternalCalls
# calls: programs that start the scripting back end link it.
quarn_module(QuarnNative FOLDERS Classes/Native
  USES QuarnEngineAssembly QuarnIMGUI QuarnScripting QuarnGameCode QuarnAssets QuarnTextAsset QuarnGeometry QuarnMath QuarnInput
    QuarnGraphics QuarnExport QuarnCamera QuarnFilters QuarnShaderAsset QuarnShaders QuarnGfxDevice QuarnSettings QuarnLumaform QuarnAudio
  HEADERS QuarnAnimation)
quarn_module(QuarnNativePhysics USES QuarnNative QuarnEngineAssembly QuarnScripting QuarnDynamics QuarnPhysics2D QuarnTerrain QuarnShaders QuarnGeometry QuarnMath
  QuarnBaseClasses QuarnFoundation)
quarn_module(QuarnNativeUI USES QuarnNative QuarnEngineAssembly QuarnScripting QuarnUI QuarnIMGUI QuarnFonts QuarnGUILayer QuarnCamera
  QuarnGraphics QuarnShaderAsset QuarnShaders QuarnAssets QuarnFilters QuarnMath QuarnBaseClasses QuarnFoundation)
quarn_module(QuarnNativeAnimation USES QuarnNative QuarnEngineAssembly QuarnScripting QuarnAnimation QuarnKinetra)
quarn_module(QuarnNativeGameCenter USES QuarnNative QuarnEngineAssembly QuarnScripting QuarnGameKit)
quarn_module(QuarnNativePlayer USES QuarnNativeGameCenter QuarnNative QuarnNativePhysics QuarnNativeUI QuarnNativeAnimation QuarnPlayer QuarnSystemInfoShell QuarniPhonePlayer QuarnShell QuarnInput QuarnGameKit
  QuarnScripting QuarnGraphics QuarnEngineAssembly QuarnMath)

# The engine's C entry points for the shell, and the player program that links everything.
quarn_module(QuarnEntryPoints FOLDERS PlatformDependent/CommonApple
  USES QuarniPhoneWWW QuarnGameKit QuarnPlayer QuarnLevelLoading QuarnSettings QuarnInput QuarniPhonePlayer QuarnShell QuarnGfxDevice QuarnGfxDeviceGLES
       QuarnGfxDeviceMetal PlatformMetal QuarnScripting
  HEADERS QuarnGraphics)
quarn_module(QuarnPlayerProgram FOLDERS Classes/QuarnPlayer
  USES QuarnNativePlayer QuarnNative QuarnEngineAssembly QuarnEngineUIAssembly QuarnEngineCloudAnalyticsAssembly VXAssembly TandrelAssembly DARuzuvAssembly QuarnAudio QuarnEntryPoints QuarnShell QuarnPlayer QuarnPlayerNeighbours QuarnScripting PlatformUIKit PlatformSystemLog
       QuarnEngineCloudiOS PlatformNativeDialogs OpenFacebookPagePlugin PlatformAdMediation InterstitielPlugin NorvaneAppControllerPlugin GalleryPlugin ViewControllerPlugin
       QuarnPlatformSearchPaths QuarnFilters QuarnDynamics QuarnPhysics2D QuarnNavMesh QuarnUI QuarnTerrain
  HEADERS QuarnGraphics QuarnShaders QuarnAnimation)

# Tools.
quarn_module(QuarnClipBuilder USES QuarnAnimation QuarnKinetra QuarnMath QuarnBaseClasses QuarnFoundation)
# The builder's engine-only steps (the script manager names the game's assemblies from their headers).
quarn_module(QuarnDataBuilderSteps USES QuarnAudio QuarnSerialize QuarnScripting QuarnSettings QuarnAssets QuarnFonts QuarnGUILayer
  QuarnInput QuarnGameCode QuarnCamera QuarnShaderAsset QuarnFilters QuarnAnimation QuarnKinetra QuarnUI QuarnGraphics QuarnIMGUI
  QuarnEngineAssembly
  HEADERS QuarnEngineUIAssembly QuarnEngineCloudAnalyticsAssembly VXAssembly DARuzuvAssembly TandrelAssembly)
quarn_module(QuarnDataBuilder FOLDERS Tools/DataBuilder USES QuarnDataBuilderSteps QuarnClipBuilder
  QuarnEngineAssembly QuarnEngineUIAssembly QuarnEngineCloudAnalyticsAssembly VXAssembly DARuzuvAssembly TandrelAssembly)
