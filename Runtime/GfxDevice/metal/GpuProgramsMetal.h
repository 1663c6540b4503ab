#pragma once
// GPU programs from Metal shading-language source: translated programs of shader assets ("metal_vs"
// or any other 8 characters, one separator, the source) and the generated fixed-function ones. A
// program keeps its source and makes fog variants on demand by patching it.

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/metal/DrawProgramMetal.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

class BuiltinShaderParamValues;
class GpuProgramParameters;
class MTLFunction;
class MTLLibrary;

class GpuProgramMetal : public MetalDrawProgram
{
public:
    // Slot 0 the program as supplied, 1-3 the variants for fog modes 1-3.
    static constexpr int kFunctionSlots = 4;

    explicit GpuProgramMetal(ShaderType stage);
    ~GpuProgramMetal() override;

    // Values from the serialized parameter buffer into the draw's constants, then the textures.
    void ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* buffer) override;
    // Every value from the device's built-ins.
    void ApplyFFPGpuProgram(const GpuProgramParameters& params, const BuiltinShaderParamValues& builtins) override;

    // The function to draw with under a fog mode: slot 0 without fog or when the mode's variant
    // failed, else the variant (patched and built on first request).
    MTLFunction* GetShader(int fogMode) override;
    MTLFunction* GetFunction(int slot) const { return m_Functions[slot]; }
    // Stores the function in the slot (the slot's reference; an earlier one is released).
    void SetFunction(int slot, MTLFunction* function);

    ShaderType GetStage() const { return m_Stage; }
    const std::string& GetSource() const { return m_Source; }
    void SetSource(const std::string& source) { m_Source = source; }
    // Bit m: the variant for fog mode m failed and is never tried again.
    uint32_t GetFailedFogModes() const { return m_FailedFogModes; }

private:
    MTLFunction* CreatePatchedFogShader(int fogMode);
    void ApplyValueParams(const GpuProgramParameters& params, const BuiltinShaderParamValues* builtins,
                          const unsigned char*& cursor);

    MTLFunction* m_Functions[kFunctionSlots] = {};
    ShaderType m_Stage;
    std::string m_Source;
    uint32_t m_FailedFogModes = 0;
};

// The program of a shader asset's sub-program (never null; not supported when it did not build).
GpuProgramMetal* CreateMetalShaderLumaform(const std::string& source);
// A program of the whole source, or null (the failure is on the console).
GpuProgramMetal* CreateMetalShaderSource(ShaderType stage, const std::string& source, const char* entry);
// A program of an entry of a library already built, or null.
GpuProgramMetal* CreateMetalShaderFromLibrary(ShaderType stage, MTLLibrary* library, const char* entry);
bool CompileSource(GpuProgramMetal& program, const std::string& source, const char* entry, int slot);
bool LoadBinary(GpuProgramMetal& program, MTLLibrary* library, const char* entry, int slot);
// A library (+1) of the source, or null; whatever the build reports goes to the console with the
// source line by line.
MTLLibrary* CreateMTLLibraryFromSource(const std::string& source);
void ReleaseMTLLibrary(MTLLibrary* library);

// Type 0 floats, 2 bools as bytes, 3 halves, 4 truncated 16-bit integers, others 32-bit integers.
void WriteToCB(uint8_t* destination, int type, int offset, const float* values, int count);

// Enters CreateMetalShaderLumaform as the maker of "metal_vs"/"metal_fs" texts.
void RegisterMetalGpuProgramCreator();
