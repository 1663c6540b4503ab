#pragma once

// The common base of audio sources and listeners: a behaviour with no state of its own.

#include "Runtime/GameCode/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(AudioBehaviour, Behaviour)

    AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    ~AudioBehaviour() override {}
};

void RegisterClass_AudioBehaviour();
