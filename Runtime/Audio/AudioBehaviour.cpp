/*
 * Registers the audio behaviour class and instantiates its serialisation transfer functions.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(AudioBehaviour)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AudioBehaviour)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AudioBehaviour)
