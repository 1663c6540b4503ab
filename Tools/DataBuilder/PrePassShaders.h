#pragma once
// The light pre-pass's internal shaders ("Internal-PrePassLighting.shader",
// "Internal-PrePassCollectShadows.shader", "Internal-CombineDepthNormals.shader"; null for any
// other name) and the light buffer's encoding that pre-pass final passes decode.
//
// Normals buffer: rgb = world normal * 0.5 + 0.5. Light buffer: pass 0 (LDR) multiplies a buffer
// cleared to white by exp2(-light) per light; pass 1 (HDR) adds light to a buffer cleared to black.

const char* GetPrePassShaderText(const char* resourceName);

// GLSL: `vec3 DecodeLightBuffer(vec4 c)`, the summed light from a light buffer texel; the HDR form
// when HDR_LIGHT_PREPASS_ON is defined.
extern const char kPrePassLightBufferDecodeGLSL[];
