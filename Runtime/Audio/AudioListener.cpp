#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(AudioListener)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AudioListener)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AudioListener)

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LastPosition(Vector3f::zero), m_VelocityUpdateMode(0), m_Node(this)
{
}

AudioListener::~AudioListener()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
    m_Node.RemoveFromList();
}

void AudioListener::InitializeClass()
{
    // The kDidAddComponent handler re-chains filters once filters exist (issue 60).
}

Transform& AudioListener::GetCurrentTransform() const
{
    return GetTransform();
}

// Programs without an audio manager (tools, scenes built in tests) keep listeners out of any list.
void AudioListener::AddToManager()
{
    m_LastPosition = GetCurrentTransform().GetPosition();
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager)
        return;
    manager->AddAudioListener(this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
    m_Node.RemoveFromList();
}

void AudioListener::Update()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = GetAudioManager().GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = GetAudioManager().GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    const Transform& transform = GetCurrentTransform();
    Vector3f position = transform.GetPosition();
    Vector3f velocity = (position - m_LastPosition) * GetTimeManager().GetInvDeltaTime();
    Vector3f up = NormalizeSafe(transform.TransformDirection(Vector3f(0, 1, 0)));
    Vector3f forward = NormalizeSafe(transform.TransformDirection(Vector3f(0, 0, 1)));
    GetAudioManager().UpdateListener(position, velocity, up, forward);
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    // Filter components and script filters join with issue 60; until then there is nothing to chain.
}

void AudioListener::Cleanup()
{
    // Filter components release their kit objects here once they exist (issue 60).
}
