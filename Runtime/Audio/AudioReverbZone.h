#pragma once

// A reverb zone: one of the kit's 3D reverbs at the game object's position, with the zone's
// distances, and properties from a preset or from the zone's own fields.

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioReverbZone : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioReverbZone, Behaviour)

public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // A preset of 0 to 26 gives its table entry; any other value a record of the zone's fields.
    AudioKit::ReverbProperties GetReverbProperty(int preset) const;
    void ChangeProperties();
    void Init();
    void SetFMODValues();
    void Cleanup();

    ListNode<AudioReverbZone>& GetNode() { return m_Node; }
    AudioKit::Reverb* GetReverb() const { return m_KitReverb; }

    float m_MinDistance, m_MaxDistance;
    int32_t m_ReverbPreset;
    int32_t m_Room, m_RoomHF, m_RoomLF;
    float m_DecayTime, m_DecayHFRatio;
    int32_t m_Reflections;
    float m_ReflectionsDelay;
    int32_t m_Reverb;
    float m_ReverbDelay, m_HFReference, m_LFReference, m_RoomRolloffFactor, m_Diffusion, m_Density;

protected:
    ~AudioReverbZone() override;

private:
    ListNode<AudioReverbZone> m_Node;
    AudioKit::Reverb* m_KitReverb = nullptr;
};

void RegisterClass_AudioReverbZone();
