#pragma once
// Names of the built-in shader parameters (the values no material sets: camera, light, fog,
// shadow and fixed-function data) with their synonyms. Interned property names ask these look-ups
// first, so a built-in name interns to its family and index instead of a new property id.

enum
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecProjectionParams = 36,
    kShaderVecCameraWorldClipPlanes0 = 79, // to 84
    kShaderVecCount = 118,

    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatCount = 15,

    kShaderTexEnvCount = 14,

    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatModelView = 1,
    kShaderInstanceMatObject2World = 2,
    kShaderInstanceMatWorld2Object = 3,
    kShaderInstanceMatTransposeModelView = 4,
    kShaderInstanceMatInvTransModelView = 5,
    kShaderInstanceMatTexture0 = 6, // to 13
    kShaderInstanceMatNormal = 14,
    kShaderInstanceMatCount = 15,

    kShaderInstanceVecScale = 0,
    kShaderInstanceVecCount = 1,

    kMaxSupportedVertexLights = 8,
};

// Builds the five look-ups (once; the first property-name interning runs it). The look-ups below
// find nothing while they are absent.
void InitializeBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// True with the index when the name, or a synonym, belongs to the family; outIndex may be null and
// is left alone when the name is not found.
bool IsVectorBuiltinParam(const char* name, int* outIndex);
bool IsMatrixBuiltinParam(const char* name, int* outIndex);
bool IsTexEnvBuiltinParam(const char* name, int* outIndex);
bool IsShaderInstanceMatrixParam(const char* name, int* outIndex);
bool IsShaderInstanceVectorParam(const char* name, int* outIndex);

// The index of a vector or matrix built-in by name or synonym (building the look-ups first), -1 when
// the name is none.
int GetBuiltinVectorParamIndex(const char* name);
int GetBuiltinMatrixParamIndex(const char* name);

// The primary name of an index; callers pass valid indices.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);
const char* GetShaderInstanceMatrixParamName(int index);
