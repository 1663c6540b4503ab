#pragma once

// The base of the built-in effect filter components: owns one kit effect unit of the type its
// subclass names, made on demand and bypassed while the component is disabled.

#include "Runtime/GameCode/Behaviour.h"

namespace AudioKit
{
class DSP;
}

class AudioFilter : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(AudioFilter, Behaviour)

public:
    // The type that makes no unit.
    static constexpr int kNoDSPType = 0x10000;

    AudioFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void Init();
    AudioKit::DSP* GetDSP();
    AudioKit::DSP* GetDSPIfAny() const { return m_DSP; }
    void Cleanup();

protected:
    ~AudioFilter() override;
    // Hands the parameters to the unit in kit-parameter order; nothing without a unit.
    void SendParameters(const float* values, int count);

    int m_Type = kNoDSPType;
    AudioKit::DSP* m_DSP = nullptr;
};

void RegisterClass_AudioFilter();
