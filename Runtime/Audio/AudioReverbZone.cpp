/*
 * Drives one 3D reverb object of the audio kit for each zone and keeps it at the zone's transform.
 * AddToManager creates or reactivates that object and links the zone into the manager's list;
 * RemoveFromManager deactivates and unlinks it, and Cleanup releases it. The reverb settings come
 * from a preset table or, for an index outside the table, from the zone's own fields. Methods that
 * push values do nothing while there is no kit object, so loading may come before the zone is
 * added.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Internal/AudioUtility.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(AudioReverbZone)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AudioReverbZone)

namespace
{
AudioKit::System* KitSystem()
{
    // Null both when there is no manager and when the manager has no kit system; Init then leaves
    // the zone without a reverb.
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->GetFMODSystem() : nullptr;
}
} // namespace

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Node(this)
{
    AudioReverbZone::Reset();
}

AudioReverbZone::~AudioReverbZone()
{
    Cleanup();
    // Unlinked so that the manager's zone list can't lead to a destroyed zone.
    m_Node.RemoveFromList();
}

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    // The strings name the fields in the saved data, so changing one cuts the field off from data
    // saved under the old name. The kit object is runtime state and isn't transferred.
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AudioReverbZone)

void AudioReverbZone::Reset()
{
    m_MinDistance = 10.0F;
    m_MaxDistance = 15.0F;
    m_ReverbPreset = 1;
    // Must follow the preset assignment, since it copies the settings of the current
    // m_ReverbPreset into the fields.
    ChangeProperties();
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    m_MinDistance = m_MinDistance < 0.0F ? 0.0F : m_MinDistance;
    // Runs after the minimum is fixed, so the maximum never falls below the corrected value: 12
    // and 5 become 12 and 12, -3 and -5 become 0 and 0.
    m_MaxDistance = m_MaxDistance < m_MinDistance ? m_MinDistance : m_MaxDistance;
    m_Room = ClampNaNToLower(m_Room, -10000, 0);
    m_RoomHF = ClampNaNToLower(m_RoomHF, -10000, 0);
    m_RoomLF = ClampNaNToLower(m_RoomLF, -10000, 0);
    m_DecayTime = ClampNaNToLower(m_DecayTime, 0.1F, 20.0F);
    m_DecayHFRatio = ClampNaNToLower(m_DecayHFRatio, 0.1F, 2.0F);
    m_Reflections = ClampNaNToLower(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = ClampNaNToLower(m_ReflectionsDelay, 0.0F, 0.3F);
    m_Reverb = ClampNaNToLower(m_Reverb, -10000, 2000);
    m_ReverbDelay = ClampNaNToLower(m_ReverbDelay, 0.0F, 0.1F);
    m_HFReference = ClampNaNToLower(m_HFReference, 1000.0F, 20000.0F);
    m_LFReference = ClampNaNToLower(m_LFReference, 20.0F, 1000.0F);
    m_RoomRolloffFactor = ClampNaNToLower(m_RoomRolloffFactor, 0.0F, 10.0F);
    m_Diffusion = ClampNaNToLower(m_Diffusion, 0.0F, 100.0F);
    m_Density = ClampNaNToLower(m_Density, 0.0F, 100.0F);
}

AudioKit::ReverbProperties AudioReverbZone::GetReverbProperty(int preset) const
{
    // An index within the table returns its entry and ignores the zone's fields; -1 or
    // kReverbPresetCount falls through to the fields.
    if (preset >= 0 && preset < kReverbPresetCount)
        return ReverbPresets[preset];
    // Settings the zone has no field for, such as EnvDiffusion, DecayLFRatio and the modulation
    // pair, get fixed values.
    AudioKit::ReverbProperties p;
    p.Instance = 0;
    p.Environment = -1;
    p.EnvDiffusion = 1.0F;
    p.Room = m_Room;
    p.RoomHF = m_RoomHF;
    p.RoomLF = m_RoomLF;
    p.DecayTime = m_DecayTime;
    p.DecayHFRatio = m_DecayHFRatio;
    p.DecayLFRatio = 1.0F;
    p.Reflections = m_Reflections;
    p.ReflectionsDelay = m_ReflectionsDelay;
    p.Reverb = m_Reverb;
    p.ReverbDelay = m_ReverbDelay;
    p.ModulationTime = 0.25F;
    p.ModulationDepth = 0.0F;
    p.HFReference = m_HFReference;
    p.LFReference = m_LFReference;
    p.Diffusion = m_Diffusion;
    p.Density = m_Density;
    p.Flags = 0x33F;
    return p;
}

void AudioReverbZone::ChangeProperties()
{
    // For an index outside the table this reads the zone's own fields, so the copies below leave
    // them as they were.
    AudioKit::ReverbProperties p = GetReverbProperty(m_ReverbPreset);
    m_Room = p.Room;
    m_RoomHF = p.RoomHF;
    m_RoomLF = p.RoomLF;
    m_DecayTime = p.DecayTime;
    m_DecayHFRatio = p.DecayHFRatio;
    m_Reflections = p.Reflections;
    m_ReflectionsDelay = p.ReflectionsDelay;
    m_Reverb = p.Reverb;
    m_ReverbDelay = p.ReverbDelay;
    m_HFReference = p.HFReference;
    m_LFReference = p.LFReference;
    m_Diffusion = p.Diffusion;
    m_Density = p.Density;
    m_RoomRolloffFactor = 0.0F;
}

void AudioReverbZone::Init()
{
    AudioKit::System* system = KitSystem();
    if (!system)
        return;
    // A reverb left over from an earlier add is reused, as RemoveFromManager doesn't release it.
    if (!m_KitReverb)
    {
        LogKitError(system->createReverb(&m_KitReverb));
    }
    if (m_KitReverb)
    {
        // Needed on reuse as well, because RemoveFromManager switched the reverb off.
        m_KitReverb->setActive(true);
        SetFMODValues();
    }
    system->update();
}

void AudioReverbZone::SetFMODValues()
{
    if (!m_KitReverb)
        return;
    Vector3f p = GetTransform().GetPosition();
    AudioKit::Vector position{p.x, p.y, p.z};
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
    // Looked up afresh from the preset index, so with a table preset, edits to the single fields
    // don't reach the kit.
    AudioKit::ReverbProperties properties = GetReverbProperty(m_ReverbPreset);
    m_KitReverb->setProperties(&properties);
}

void AudioReverbZone::Update()
{
    if (!m_KitReverb)
        return;
    // Sends position and distances only; changed reverb settings need SetFMODValues.
    Vector3f p = GetTransform().GetPosition();
    AudioKit::Vector position{p.x, p.y, p.z};
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::AddToManager()
{
    // Comes first so the reverb is set up before the manager starts updating the zone. If creation
    // failed the zone is still listed, and its Update returns early.
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioReverbZone(this);
}

void AudioReverbZone::RemoveFromManager()
{
    // Switched off but kept, so adding the zone again needs no new kit object.
    if (m_KitReverb)
        m_KitReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
    else
        m_Node.RemoveFromList();
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Replaces the loaded reverb settings with those of a table preset, so the fields match what
    // SetFMODValues sends.
    ChangeProperties();
    SetFMODValues();
}

void AudioReverbZone::Cleanup()
{
    if (m_KitReverb)
        m_KitReverb->release();
    // Cleared so that a second Cleanup or a later Update does nothing and Init can create a new
    // reverb.
    m_KitReverb = nullptr;
}
