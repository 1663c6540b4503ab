#pragma once

// A material whose textures the procedural-texture kit generates from a package of graphs and a
// set of named inputs: its stored form, dependencies, clones, rebuilds, input values and linking.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/SubstanceInput.h"
#include "Runtime/Shaders/Material.h"

class Mutex;
class ProceduralTexture;
class SubstanceArchive;
class Texture2D;
struct Vector4f;

// Kit data shared by every material linked together.
struct SubstanceData
{
    uint8_t* data = nullptr;
    size_t size = 0;
    SubstanceHandle* handle = nullptr;
    int refCount = 0;
    // The data is a private copy, freed with the record (a package's kept buffer is not).
    bool ownsData = false;
};

struct Hash128
{
    uint8_t bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class ProceduralMaterial : public Quarn::Material
{
    REGISTER_DERIVED_CLASS(ProceduralMaterial, Quarn::Material)

public:
    enum Flags : uint32_t
    {
        kFlagAnimated = 0x4,
        kFlagCloneTexturesPending = 0x8,
        kFlagFrozenInputs = 0x20,
        kFlagGenerateRequested = 0x40,
        kFlagClone = 0x80,
        kFlagBroken = 0x800,
        kFlagKeepCPUCopy = 0x1000,
        kFlagDestructionNotified = 0x4000,
        kFlagInputChangedDeferred = 0x10000
    };

    // One image input: the resolved texture and the kit's descriptor block.
    struct TextureInput
    {
        Texture2D* texture = nullptr;
        uint8_t* descriptor = nullptr; // 24 bytes, zero-filled
        uint8_t* buffer = nullptr;
    };

    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoadThreaded() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    SubstanceHandle* GetSubstanceHandle() const;
    SubstanceData* GetSubstanceData() const { return m_SubstanceData; }
    void SetSubstanceData(SubstanceData* data) { m_SubstanceData = data; }
    void RebuildTextures();
    ProceduralMaterial* Clone();
    void RebuildClone();
    void Clean();
    static void ReloadAll(bool unload, bool load);

    // ---- Inputs
    SubstanceInput* FindSubstanceInput(const std::string& name);
    void SetSubstanceVector(const std::string& name, const Vector4f& value);
    void Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value);
    void UpdateAnimation(float time);
    std::vector<SubstanceInput>& GetSubstanceInputs() { return m_Inputs; }

    // ---- Linking
    static void PackSubstances(std::vector<ProceduralMaterial*>& materials);

    void AwakeDependencies(bool threaded);
    void FixAlphaSourcesUIDs();

    uint32_t GetSubstanceFlags() const { return m_Flags; }
    void SetSubstanceFlags(uint32_t flags) { m_Flags = flags; }
    void EnableSubstanceFlag(uint32_t flag, bool enable) { m_Flags = enable ? (m_Flags | flag) : (m_Flags & ~flag); }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    int GetLoadGeneration() const { return m_LoadGeneration; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
    float GetAnimationTime() const { return m_AnimationTime; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    PPtr<SubstanceArchive> GetSubstancePackagePPtr() const { return m_SubstancePackage; }
    void SetSubstancePackagePPtr(PPtr<SubstanceArchive> package) { m_SubstancePackage = package; }
    SubstanceArchive* GetSubstancePackage() const { return m_Package; }
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetTexturePointers() const { return m_TexturePointers; }
    // A destroyed texture leaves no pointer behind.
    void ForgetTexture(ProceduralTexture* texture);
    const std::vector<TextureInput>& GetTextureInputs() const { return m_TextureInputs; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    void SetGenerateMipmaps(bool generate) { m_GenerateMipmaps = generate; }
    const Hash128& GetHash() const { return m_Hash; }
    void SetHash(const Hash128& hash) { m_Hash = hash; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }

    // One recursive lock over the inputs of every procedural material.
    static Mutex& GetInputMutex();
    // The material whose package is being pushed (read by the UID-collision callback).
    static ProceduralMaterial* m_PackedSubstance;

    static void InitializeClass();
    static void CleanupClass();
    // Material instantiation clones procedural materials through this.
    static Quarn::Material* CloneForInstantiation(Quarn::Material& material);

protected:
    ~ProceduralMaterial() override;

private:
    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_Package = nullptr;
    SubstanceData* m_SubstanceData = nullptr;
    std::string m_PrototypeName;
    int m_Width = 9, m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_TexturePointers;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    std::vector<TextureInput> m_TextureInputs;
    int m_AnimationUpdateRate = 42;
    float m_AnimationTime = 0.0f;
    uint32_t m_Flags = 0;
    int m_LoadingBehavior = 1;
    int m_LoadGeneration = 0;
};

// The linker's collision callback and output shuffling.
void ProceduralHandleUIDConflict(SubstanceLinkerHandle* handle, SubstanceLinkerUIDCollisionType kind, uint32_t previousUID,
                                 uint32_t newUID);
int ProceduralShuffleOutputs(SubstanceLinkerHandle* handle, const std::vector<ProceduralTexture*>& textures,
                             std::vector<SubstanceInput>& inputs);

void RegisterClass_ProceduralMaterial();
