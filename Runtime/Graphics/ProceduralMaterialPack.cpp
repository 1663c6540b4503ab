// Linking procedural materials: their packages are pushed into one link, every texture gets its
// own shuffled output, and the result becomes one kit handle shared by the linked materials.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const unsigned kLinkerAPIVersion = 0x00010001;
const int kLinkerEngine = 19;
const int kFormatPVRTC_RGB4 = 32;
const int kFormatPVRTC_RGBA4 = 33;

// A linker context and handle, released on every path.
struct LinkerPass
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* handle = nullptr;

    bool Init(bool withCallback)
    {
        if (substanceLinkerContextInit(&context, kLinkerAPIVersion, kLinkerEngine) != 0)
        {
            context = nullptr;
            return false;
        }
        if (withCallback &&
            substanceLinkerContextSetCallback(context, Substance_Linker_Callback_UIDCollision, &ProceduralHandleUIDConflict) != 0)
            return false;
        if (substanceLinkerHandleInit(&handle, context) != 0)
        {
            handle = nullptr;
            return false;
        }
        return true;
    }
    void Release()
    {
        if (handle)
            substanceLinkerHandleRelease(handle);
        if (context)
            substanceLinkerContextRelease(context);
        handle = nullptr;
        context = nullptr;
    }
    ~LinkerPass() { Release(); }
};

bool IsFrozenInputName(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

void MarkBroken(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* m : materials)
        m->EnableSubstanceFlag(ProceduralMaterial::kFlagBroken, true);
}

// Learns the inputs' package UIDs from a link of the package alone.
void LearnInputIdentifiers(ProceduralMaterial& m, const SubstanceArchive& package)
{
    LinkerPass pass;
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!pass.Init(false) ||
        substanceLinkerHandlePushAssemblyMemory(pass.handle, reinterpret_cast<const char*>(package.GetBufferData()),
                                                size_t(package.GetBufferSize())) != 0)
    {
        ErrorStringObject("Failed to initialize substance linker", m.GetInstanceID());
        return;
    }
    // Every graph output is kept so the link has something to select.
    SubstanceHandle* handle = nullptr;
    for (ProceduralTexture* t : m.GetTexturePointers())
        if (t)
            substanceLinkerHandleSelectOutputs(pass.handle, 1, t->GetSubstanceBaseTextureUID());
    if (substanceLinkerHandleLink(pass.handle, &data, &size) != 0)
    {
        ErrorStringObject("Failed to initialize substance linker", m.GetInstanceID());
        return;
    }
    SubstanceSystem& system = GetSubstanceSystem();
    if (substanceHandleInit(&handle, system.GetContext(), data, size, nullptr) != 0)
        return;
    for (SubstanceInput& input : m.GetSubstanceInputs())
    {
        SubstanceInputDesc desc;
        if (substanceHandleGetInputDesc(handle, input.internalIndex, &desc) == 0)
            input.internalIdentifier = desc.inputId;
    }
    substanceHandleRelease(handle);
}
} // namespace

void ProceduralHandleUIDConflict(SubstanceLinkerHandle*, SubstanceLinkerUIDCollisionType kind, uint32_t previousUID, uint32_t newUID)
{
    ProceduralMaterial* m = ProceduralMaterial::m_PackedSubstance;
    if (m == nullptr)
        return;
    if (kind == Substance_Linker_UIDCollision_Output)
    {
        for (ProceduralTexture* t : m->GetTexturePointers())
        {
            if (t == nullptr)
                continue;
            if (t->GetSubstanceBaseTextureUID() == previousUID)
                t->SetSubstanceShuffledUID(newUID);
            if (uint32_t(t->GetAlphaSourceUID() >> 32) == previousUID)
                t->SetAlphaSourceUID((t->GetAlphaSourceUID() & 0xFFFFFFFF00000000ull) | newUID);
        }
    }
    else if (kind == Substance_Linker_UIDCollision_Input)
    {
        for (SubstanceInput& input : m->GetSubstanceInputs())
            if (input.internalIdentifier == previousUID)
            {
                input.shuffledIdentifier = newUID;
                break;
            }
    }
}

int ProceduralShuffleOutputs(SubstanceLinkerHandle* handle, const std::vector<ProceduralTexture*>& textures,
                             std::vector<SubstanceInput>& inputs)
{
    for (ProceduralTexture* t : textures)
    {
        if (t == nullptr)
            continue;
        const uint32_t uid = t->GetSubstanceShuffledUID();
        t->SetSourceOutputUID(uid);
        uint8_t block[68] = {};
        auto channel = [&](int destination, uint32_t source, uint32_t sourceChannel, float a, float b) {
            std::memcpy(block + destination * 16, &source, 4);
            std::memcpy(block + destination * 16 + 4, &sourceChannel, 4);
            std::memcpy(block + destination * 16 + 8, &a, 4);
            std::memcpy(block + destination * 16 + 12, &b, 4);
        };
        uint32_t useFloats = 0;
        if (t->GetUsageMode() == 4)
        {
            useFloats = 1;
            channel(0, uid, 0, 0.0f, 1.0f);
            channel(1, uid, 1, 1.0f, 0.0f);
            channel(2, uid, 2, 0.0f, 1.0f);
            channel(3, uid, 3, 0.0f, 1.0f);
        }
        else
        {
            for (int c = 0; c < 3; ++c)
                channel(c, uid, uint32_t(c), 0.0f, 0.0f);
            const uint32_t alphaUID = uint32_t(t->GetAlphaSourceUID());
            const uint32_t alphaSource = t->GetAlphaSource() != 0 && alphaUID != 0 ? alphaUID : uid;
            channel(3, alphaSource, t->GetAlphaSourceIsGrayscale() ? 0u : 3u, 0.0f, 0.0f);
        }
        std::memcpy(block + 64, &useFloats, 4);
        const int format = t->GetFormat() == kFormatPVRTC_RGB4 || t->GetFormat() == kFormatPVRTC_RGBA4 ? 7 : 0;
        unsigned newUID = 0;
        if (int result = substanceLinkerHandleCreateOutput(handle, &newUID, format, t->GetMipmapCount(), 2, block))
            return result;
        t->SetSubstanceShuffledUID(newUID);
        if (t->GetAlphaSource() != 0)
        {
            const uint32_t alphaBase = uint32_t(t->GetAlphaSourceUID() >> 32);
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(alphaBase))
                    input.alteredTexturesUID.insert(t->GetSubstanceBaseTextureUID());
        }
    }
    return 0;
}

void ProceduralMaterial::PackSubstances(std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    // One link pass at a time: the collision callback reads one class-wide material.
    Mutex::AutoLock inputLock(GetInputMutex());
    LinkerPass pass;
    if (!pass.Init(true))
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(materials);
        return;
    }

    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* m : materials)
    {
        if (m->m_Flags & kFlagBroken)
            continue;
        SubstanceArchive* package = m->m_Package;
        // Behaviour 3 may come without a package: nothing to link from.
        if (package == nullptr)
        {
            m->m_Flags |= kFlagBroken;
            continue;
        }
        m_PackedSubstance = m;
        for (ProceduralTexture* t : m->m_TexturePointers)
            if (t)
                t->SetSubstanceShuffledUID(t->GetSubstanceBaseTextureUID());
        if (!m->m_Inputs.empty() && m->m_Inputs[0].internalIdentifier == 0)
            LearnInputIdentifiers(*m, *package);
        for (SubstanceInput& input : m->m_Inputs)
            input.shuffledIdentifier = input.internalIdentifier;
        for (ProceduralTexture* t : m->m_TexturePointers)
            if (t)
                t->SetAlphaSourceUID((t->GetAlphaSourceUID() & 0xFFFFFFFF00000000ull) | (t->GetAlphaSourceUID() >> 32));
        if (!package->m_Pushed || package->m_PushedPrototypes.count(m->m_PrototypeName))
        {
            if (substanceLinkerHandlePushAssemblyMemory(pass.handle, reinterpret_cast<const char*>(package->GetBufferData()),
                                                        size_t(package->GetBufferSize())) != 0)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", m->GetInstanceID());
                m->m_Flags |= kFlagBroken;
                continue;
            }
            package->m_Pushed = true;
        }
        package->m_PushedPrototypes.insert(m->m_PrototypeName);
        if (int r = ProceduralShuffleOutputs(pass.handle, m->m_TexturePointers, m->m_Inputs))
        {
            ErrorString(Format("Failed to pack substance (ShuffleOutputs, %d)", r));
            m->m_Flags |= kFlagBroken;
            continue;
        }
        if (m->m_Flags & kFlagFrozenInputs)
            for (SubstanceInput& input : m->m_Inputs)
            {
                if (!IsFrozenInputName(input.name))
                    continue;
                const int value[4] = {TruncateToIntSaturated(input.value.scalar[0]), TruncateToIntSaturated(input.value.scalar[1]),
                                      TruncateToIntSaturated(input.value.scalar[2]), TruncateToIntSaturated(input.value.scalar[3])};
                if (substanceLinkerConstifyInput(pass.handle, input.shuffledIdentifier, value) != 0)
                    break;
            }
        packed.push_back(m);
    }
    m_PackedSubstance = nullptr;

    auto clearPushed = [&]() {
        for (ProceduralMaterial* m : materials)
            if (m->m_Package)
            {
                m->m_Package->m_Pushed = false;
                m->m_Package->m_PushedPrototypes.clear();
            }
    };

    if (!packed.empty())
    {
        if (substanceLinkerHandleSelectOutputs(pass.handle, 2, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            MarkBroken(packed);
            clearPushed();
            return;
        }
        for (size_t i = packed.size(); i-- > 0;)
        {
            for (ProceduralTexture* t : packed[i]->m_TexturePointers)
            {
                if (t == nullptr)
                    continue;
                if (int r = substanceLinkerHandleSelectOutputs(pass.handle, 1, t->GetSourceOutputUID()))
                {
                    ErrorString(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", r));
                    packed[i]->m_Flags |= kFlagBroken;
                    packed.erase(packed.begin() + std::ptrdiff_t(i));
                    break;
                }
            }
        }
    }
    if (packed.empty())
    {
        clearPushed();
        return;
    }

    SubstanceData* record = static_cast<SubstanceData*>(malloc_internal(sizeof(SubstanceData), 32, kMemSubstance, kAllowNullResult, __FILE__, __LINE__));
    if (record == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkBroken(packed);
        clearPushed();
        return;
    }
    new (record) SubstanceData();
    auto freeRecord = [&]() {
        if (record->ownsData && record->data)
            QUARN_FREE(kMemSubstance, record->data);
        record->~SubstanceData();
        QUARN_FREE(kMemSubstance, record);
    };

    ProceduralMaterial* first = packed[0];
    const bool singleClone = packed.size() == 1 && (first->m_Flags & kFlagClone) && first->m_Package;
    const bool skipLink = singleClone && first->m_Package->IsCloneDataAvailable(first->m_PrototypeName);
    const unsigned char* linked = nullptr;
    size_t linkedSize = 0;
    if (!skipLink && substanceLinkerHandleLink(pass.handle, &linked, &linkedSize) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first->GetInstanceID());
        MarkBroken(packed);
        freeRecord();
        clearPushed();
        return;
    }

    bool usePackage = false;
    if (singleClone)
    {
        SubstanceArchive* package = first->m_Package;
        if (skipLink)
            usePackage = true;
        else if (package->SaveLinkedBinaryData(first->m_PrototypeName, linked, linkedSize))
            usePackage = true;
        else
            WarningString(Format("Failed to save SBSBIN data for material %s", first->GetName()));
        if (usePackage)
        {
            record->data = const_cast<uint8_t*>(package->GetLinkedBinaryData(first->m_PrototypeName));
            record->size = package->GetLinkedBinaryDataSize(first->m_PrototypeName);
        }
    }
    if (!usePackage)
    {
        record->data = static_cast<uint8_t*>(malloc_internal(linkedSize ? linkedSize : 1, 32, kMemSubstance, kAllowNullResult, __FILE__, __LINE__));
        if (record->data == nullptr)
        {
            ErrorString("Could not allocate memory for Substance linked data");
            MarkBroken(packed);
            freeRecord();
            clearPushed();
            return;
        }
        std::memcpy(record->data, linked, linkedSize);
        record->size = linkedSize;
        record->ownsData = true;
    }
    clearPushed();
    pass.Release();

    if (substanceHandleInit(&record->handle, GetSubstanceSystem().GetContext(), record->data, record->size, nullptr) != 0)
    {
        record->handle = nullptr;
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first->GetInstanceID());
        MarkBroken(packed);
        freeRecord();
        return;
    }

    for (ProceduralMaterial* m : packed)
    {
        bool failed = false;
        for (SubstanceInput& input : m->m_Inputs)
        {
            input.internalIndex = 0xFFFFFFFFu;
            SubstanceInputDesc desc;
            for (unsigned index = 0; substanceHandleGetInputDesc(record->handle, index, &desc) == 0; ++index)
                if (desc.inputId == input.shuffledIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            if (input.internalIndex == 0xFFFFFFFFu && !((m->m_Flags & kFlagFrozenInputs) && IsFrozenInputName(input.name)))
                failed = true;
        }
        if (failed)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", m->GetInstanceID());
            m->m_Flags |= kFlagBroken;
            continue;
        }
        m->m_SubstanceData = record;
        ++record->refCount;
    }
    if (record->refCount == 0)
    {
        substanceHandleRelease(record->handle);
        freeRecord();
    }
}
