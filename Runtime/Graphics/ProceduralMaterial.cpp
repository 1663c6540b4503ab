/*
 * Manages a material whose textures are generated from a package, and passes the generating work
 * to the substance system. Loading resolves stored references into raw pointers, makes the
 * material the owner of its textures and queues it according to m_LoadingBehavior. Input changes
 * are checked and flagged in m_Inputs under one mutex shared by all materials, and RebuildTextures
 * then requests new textures. A clone starts on its source's texture references and puts off
 * making its own until RebuildTextures. SubstanceData is reference counted and freed by its last
 * holder.
 */
#include "Runtime/Graphics/ProceduralMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Mutex.h"

IMPLEMENT_CLASS_HAS_INIT(ProceduralMaterial)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(ProceduralMaterial)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(ProceduralMaterial)

ProceduralMaterial* ProceduralMaterial::m_PackedSubstance = nullptr;

// ---- Stored forms ------------------------------------------------------------------------------

template<class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template<class TransferFunction>
void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
    // The text can have any length, so the position is aligned again before the next item.
    transfer.Align();
}

// The last three fields come out of declaration order.
template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(label, "label");
    transfer.Align();
    transfer.Transfer(group, "group");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    // Has to follow the transfer of flags, which would overwrite it. A loaded input drops its read
    // mark and is flagged for resending, the mark that Clean and RebuildClone set too.
    if constexpr (TransferFunction::kIsReading)
        flags = (flags & ~uint32_t(kSubstanceInputReadMark)) | kSubstanceInputResend;
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
}

template<class TransferFunction>
void Hash128::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",
                                           "bytes[6]", "bytes[7]", "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                           "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(bytes[i], kNames[i]);
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Flags, "m_Flags");
    // Cleared after the flags have gone through, because a read would otherwise bring the stored
    // bit back.
    m_Flags &= ~uint32_t(kFlagInputChangedDeferred);
    if constexpr (TransferFunction::kIsReading)
        m_Flags &= ~uint32_t(0x1);
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    transfer.Align();
    // Without a stored prototype name the object's own name stands in. Clone copies the result, so
    // a clone keeps its source's prototype name.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

// ---- Object ------------------------------------------------------------------------------------

int SubstanceComponentCount(int internalType)
{
    // Types 0 to 3 hold 1 to 4 floats, type 4 one integer, and types 8 to 10 hold 2 to 4 integers,
    // so type 9 gives 9 - 6 = 3. Other types give 0, which leaves Callback_SetSubstanceInput no
    // scalar to round or compare.
    if (internalType >= 0 && internalType <= 3)
        return internalType + 1;
    if (internalType == 4)
        return 1;
    if (internalType >= 8 && internalType <= 10)
        return internalType - 6;
    return 0;
}

bool IsSubstanceIntegerType(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

// Callback_SetSubstanceInput holds this mutex while it calls Clean, which locks it again, so the
// mutex must let the same thread enter twice.
Mutex& ProceduralMaterial::GetInputMutex()
{
    static Mutex mutex;
    return mutex;
}

void ProceduralMaterial::InitializeClass()
{
    // Called only for its side effect: the mutex is constructed during class setup instead of at
    // its first use.
    GetInputMutex();
    Quarn::Material::SetProceduralCloneFunction(&ProceduralMaterial::CloneForInstantiation);
    Texture::SetProceduralReloadFunction(&ProceduralMaterial::ReloadAll);
}

void ProceduralMaterial::CleanupClass()
{
    Quarn::Material::SetProceduralCloneFunction(nullptr);
    Texture::SetProceduralReloadFunction(nullptr);
}

Quarn::Material* ProceduralMaterial::CloneForInstantiation(Quarn::Material& material)
{
    // The cast is unchecked, so the caller must pass a material that really is a
    // ProceduralMaterial.
    return static_cast<ProceduralMaterial&>(material).Clone();
}

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        m_LoadGeneration = system->GetLoadGeneration();
}

ProceduralMaterial::~ProceduralMaterial()
{
    // The system may not exist, hence the pointer test. It is told before Clean gives up the data.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifySubstanceDestruction(this);
    Clean();
    // Textures outlive their material: they must not call back into it.
    for (const PPtr<ProceduralTexture>& reference : m_Textures)
        if (ProceduralTexture* texture = dynamic_pptr_cast<ProceduralTexture>(Object::IDToPointerNoThreadCheck(reference.GetInstanceID())))
            if (texture->GetOwner() == this)
                texture->ClearOwner();
    // The descriptors come from AwakeDependencies and stay for the material's whole life; Clean
    // leaves them alone.
    for (TextureInput& input : m_TextureInputs)
    {
        QUARN_FREE(kMemSubstance, input.descriptor);
        if (input.buffer)
            QUARN_FREE(kMemSubstance, input.buffer);
    }
}

void ProceduralMaterial::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    AwakeDependencies(true);
    FixAlphaSourcesUIDs();
    if (m_LoadingBehavior == 1 || m_LoadingBehavior == 4)
        GetSubstanceSystem().QueueLoading(this);
}

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A threaded load has already done this work in AwakeFromLoadThreaded. Otherwise every
    // behavior but 0 and 5 is queued here; those two wait for a later request such as
    // RebuildTextures.
    if ((mode & kDidLoadThreaded) == 0)
    {
        AwakeDependencies(false);
        FixAlphaSourcesUIDs();
        if (m_LoadingBehavior != 0 && m_LoadingBehavior != 5)
            GetSubstanceSystem().QueueSubstance(this);
    }
    GetSubstanceSystem().NotifySubstanceCreation(this);
}

namespace
{
// Resolves a stored reference to a raw pointer. The threaded path uses the thread-safe lookup and
// checks the type itself, because static_cast does not.
template<class T>
void AwakeProceduralObject(PPtr<T>& reference, T*& out, bool threaded)
{
    if (threaded)
    {
        Object* object = InstanceIDToObjectThreadSafe(reference.GetInstanceID());
        out = object && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
    }
    else
        out = reference;
    // A reference that does not resolve is reset to null in the stored member as well.
    if (out == nullptr)
        reference = PPtr<T>();
}
} // namespace

void ProceduralMaterial::AwakeDependencies(bool threaded)
{
    // Each failed step marks the material broken and returns, so whatever comes after it stays
    // unresolved.
    if (m_Textures.empty())
    {
        m_Flags |= kFlagBroken;
        return;
    }
    AwakeProceduralObject(m_SubstancePackage, m_Package, threaded);
    if (m_Package == nullptr && m_LoadingBehavior != 3)
    {
        m_Flags |= kFlagBroken;
        return;
    }
    // k counts image inputs only: if just m_Inputs[1] and m_Inputs[3] are images, they use records
    // 0 and 1. A second call, as from RebuildClone, reuses the records already there instead of
    // allocating new descriptors.
    size_t k = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kSubstanceKitTypeImage)
            continue;
        if (m_TextureInputs.size() < k + 1)
        {
            TextureInput record;
            record.descriptor = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemSubstance, 24, 16));
            std::memset(record.descriptor, 0, 24);
            m_TextureInputs.push_back(record);
        }
        AwakeProceduralObject(input.value.texture, m_TextureInputs[k].texture, threaded);
        ++k;
    }
    // Kept parallel to m_Textures. A missing texture ends the loop, and the ones before it already
    // have this material as owner.
    m_TexturePointers.resize(m_Textures.size(), nullptr);
    for (size_t j = 0; j < m_Textures.size(); ++j)
    {
        AwakeProceduralObject(m_Textures[j], m_TexturePointers[j], threaded);
        if (m_TexturePointers[j] == nullptr)
        {
            m_Flags |= kFlagBroken;
            return;
        }
        m_TexturePointers[j]->SetOwner(this);
    }
}

void ProceduralMaterial::FixAlphaSourcesUIDs()
{
    // The upper 32 bits of the alpha source UID hold a base texture UID, and 0 there means it
    // still has to be filled in from the first texture of the wanted type. Base UID 7 with a lower
    // half of 5 gives 0x0000000700000005.
    for (ProceduralTexture* t : m_TexturePointers)
    {
        if (t == nullptr || t->GetAlphaSource() == 0 || (t->GetAlphaSourceUID() >> 32) != 0)
            continue;
        for (ProceduralTexture* u : m_TexturePointers)
            if (u && u->GetType() == t->GetAlphaSource())
            {
                t->SetAlphaSourceUID((uint64_t(u->GetSubstanceBaseTextureUID()) << 32) | (t->GetAlphaSourceUID() & 0xFFFFFFFFull));
                break;
            }
    }
}

void ProceduralMaterial::ForgetTexture(ProceduralTexture* texture)
{
    // Set to null, not erased, so that the indices keep matching m_Textures. Loops over these
    // pointers therefore have to test for null.
    std::replace(m_TexturePointers.begin(), m_TexturePointers.end(), texture, static_cast<ProceduralTexture*>(nullptr));
}

SubstanceHandle* ProceduralMaterial::GetSubstanceHandle() const
{
    return m_SubstanceData ? m_SubstanceData->handle : nullptr;
}

void ProceduralMaterial::RebuildTextures()
{
    if (m_Flags & kFlagCloneTexturesPending)
        RebuildClone();
    else if (!(IsWorldPlaying() && m_LoadingBehavior == 3))
        GetSubstanceSystem().QueueSubstance(this);
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone = CreateObjectFromCode<ProceduralMaterial>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_PrototypeName = m_PrototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_Inputs = m_Inputs;
    clone->m_LoadingBehavior = m_LoadingBehavior;
    // The clone does not inherit the frozen state. The pending flag sends its first
    // RebuildTextures through RebuildClone.
    clone->m_Flags = (m_Flags & ~uint32_t(kFlagFrozenInputs)) | kFlagClone | kFlagCloneTexturesPending;
    clone->AwakeDependencies(false);
    return clone;
}

void ProceduralMaterial::RebuildClone()
{
    // Cleared first, so that later RebuildTextures calls queue the material instead of cloning its
    // textures again.
    m_Flags &= ~uint32_t(kFlagCloneTexturesPending);
    if (IsWorldPlaying() && m_LoadingBehavior == 3)
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* source = reference;
        ProceduralTexture* clone = source ? source->Clone(this) : nullptr;
        reference = clone;
    }
    {
        Mutex::AutoLock lock(GetInputMutex());
        for (SubstanceInput& input : m_Inputs)
            input.flags |= kSubstanceInputResend;
    }
    // No pointer to the source's textures may stay behind if AwakeDependencies stops early.
    m_TexturePointers.clear();
    AwakeDependencies(false);
    // AwakeFromLoad does not queue these two behaviors, so the request to generate is recorded in
    // the flags.
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == 5)
        m_Flags |= kFlagGenerateRequested;
    GetSubstanceSystem().QueueLoading(this);
}

void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID_ProceduralMaterial, &ids, true);
    if (ids.empty())
        return;
    SubstanceSystem& system = GetSubstanceSystem();
    // Pending work is waited for before textures are invalidated or unloaded under it.
    system.WaitFinished(nullptr);
    for (int id : ids)
    {
        ProceduralMaterial* material = dynamic_pptr_cast<ProceduralMaterial>(Object::IDToPointerNoThreadCheck(id));
        if (material == nullptr)
            continue;
        bool rebuild = false;
        for (ProceduralTexture* texture : material->m_TexturePointers)
        {
            if (texture && (texture->GetUploadState() == ProceduralTexture::kUploadBaked ||
                            texture->GetUploadState() == ProceduralTexture::kUploadGenerated))
            {
                texture->Invalidate();
                rebuild = rebuild || load;
            }
        }
        // Textures are moved directly for behavior 3, which RebuildTextures does not queue in play
        // mode, and for a pure unload. With both unload and load set, other materials are only
        // invalidated and rebuilt.
        if (material->m_LoadingBehavior == 3 || (unload && !load))
            for (ProceduralTexture* texture : material->m_TexturePointers)
            {
                if (texture == nullptr)
                    continue;
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (load)
                    texture->UploadToGfxDevice();
            }
        if (rebuild)
            material->RebuildTextures();
    }
    system.WaitFinished(nullptr);
}

void ProceduralMaterial::Clean()
{
    if (m_SubstanceData)
    {
        // Several materials can hold the same data: a count of 3 only drops to 2 here. The block
        // is freed as raw memory, so the last holder calls the destructor by hand first.
        if (m_SubstanceData->refCount <= 1)
        {
            if (m_SubstanceData->handle)
                substanceHandleRelease(m_SubstanceData->handle);
            // Only a private copy is ours to free; a package's kept buffer lives with the package.
            if (m_SubstanceData->ownsData && m_SubstanceData->data)
                QUARN_FREE(kMemSubstance, m_SubstanceData->data);
            m_SubstanceData->~SubstanceData();
            QUARN_FREE(kMemSubstance, m_SubstanceData);
        }
        else
            --m_SubstanceData->refCount;
        m_SubstanceData = nullptr;
    }
    // Once the data is given up, every input has to be sent again to whatever replaces it.
    Mutex::AutoLock lock(GetInputMutex());
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputResend;
}

// ---- Inputs ------------------------------------------------------------------------------------

SubstanceInput* ProceduralMaterial::FindSubstanceInput(const std::string& name)
{
    // The result points into m_Inputs, so it is valid only while that list is not resized. The
    // callers here hold the input mutex.
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

void ProceduralMaterial::SetSubstanceVector(const std::string& name, const Vector4f& value)
{
    Mutex::AutoLock lock(GetInputMutex());
    if (FindSubstanceInput(name) == nullptr)
        return;
    SubstanceValue v;
    v.scalar[0] = value.x;
    v.scalar[1] = value.y;
    v.scalar[2] = value.z;
    v.scalar[3] = value.w;
    // Only queues the value; m_Inputs is not changed here.
    GetSubstanceSystem().QueueInput(this, name, v);
}

void ProceduralMaterial::Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value)
{
    // The value is corrected in place, so the caller sees the rounded, clamped or replaced
    // numbers.
    Mutex::AutoLock lock(GetInputMutex());
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return;
    const int n = SubstanceComponentCount(input->internalType);
    const bool integer = IsSubstanceIntegerType(input->internalType);
    if (input->type == kSubstanceInputTypeEnum && !input->enumValues.empty())
    {
        // The truncated value, compared as a float: a NaN, an infinity or a value no int holds
        // equals no item (converting it to int would be undefined).
        const float chosen = std::trunc(value.scalar[0]);
        bool found = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            found = found || float(item.value) == chosen;
        // With items 1 and 4, an input of 3.2 is compared as 3, matches nothing and becomes 1.
        if (!found)
            value.scalar[0] = float(input->enumValues[0].value);
    }
    else if (input->flags & kSubstanceInputClamp)
    {
        for (int i = 0; i < n; ++i)
        {
            float& c = value.scalar[i];
            if (integer)
            {
                // Truncation in floating point: defined for NaN, the infinities and values past
                // the int range, which keep their value (a NaN is then neither below nor above).
                c = std::trunc(c + 0.5f);
                // The limits are truncated as well: with a maximum of 2.9, an input of 2.6 becomes
                // trunc(3.1) = 3 and is then cut to 2.
                const float lo = std::trunc(input->minimum), hi = std::trunc(input->maximum);
                if (c < lo)
                    c = lo;
                else if (c > hi)
                    c = hi;
            }
            else if (c < input->minimum)
                c = input->minimum;
            else if (c > input->maximum)
                c = input->maximum;
        }
    }
    else if (integer)
        for (int i = 0; i < n; ++i)
            value.scalar[i] = std::trunc(value.scalar[i] + 0.5f);

    const bool deferred = m_LoadingBehavior == 4 || m_LoadingBehavior == 5;
    if (input->type == kSubstanceInputTypeTexture)
    {
        if (input->value.texture != value.texture)
            input->value.texture = value.texture;
        // Set even when the texture reference is the same, unlike scalars, which are flagged only
        // when their bytes differ.
        input->flags |= kSubstanceInputChanged;
        if (deferred)
            m_Flags |= kFlagInputChangedDeferred;
    }
    else if (std::memcmp(input->value.scalar, value.scalar, sizeof(float) * size_t(n)) != 0)
    {
        std::memcpy(input->value.scalar, value.scalar, sizeof(float) * size_t(n));
        input->flags |= kSubstanceInputChanged;
        if (deferred)
            m_Flags |= kFlagInputChangedDeferred;
    }

    // A value for either name ends the frozen state, even an unchanged one: the data is dropped,
    // all inputs are flagged for resending and the material is packed again in a list of its own.
    if ((m_Flags & kFlagFrozenInputs) && (name == "$outputsize" || name == "$randomseed"))
    {
        m_Flags &= ~uint32_t(kFlagFrozenInputs);
        Clean();
        std::vector<ProceduralMaterial*> alone{this};
        PackSubstances(alone);
    }
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds. With a rate of 40 and a last update at 2.0, times up to 2.04
    // are skipped and 2.05 goes through. A time before the last update also passes, so a clock
    // that is set back does not stall the animation.
    if (time >= m_AnimationTime && time <= m_AnimationTime + float(m_AnimationUpdateRate) / 1000.0f)
        return;
    m_AnimationTime = time;
    // The new time is queued before the rebuild is requested. A material without this input
    // ignores the value but is still rebuilt.
    SetSubstanceVector("$time", Vector4f(time, 0.0f, 0.0f, 0.0f));
    RebuildTextures();
}
