/*
 * Passes a game object's position, velocity and axes to the audio manager and chains the object's
 * effect units into a kit group. Update and FixedUpdate both get called, but the stored velocity
 * mode lets just one of them through to DoUpdate. The units are chained again when the listener is
 * enabled, when a component is added and after the manager has reloaded the kit.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Internal/AudioUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(AudioListener)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AudioListener)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AudioListener)

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LastPosition(Vector3f::zero), m_VelocityUpdateMode(0), m_Node(this)
{
}

AudioListener::~AudioListener()
{
    // The manager may be gone already, so the node is also taken off its list directly.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
    m_Node.RemoveFromList();
}

namespace
{
void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

} // namespace

void AudioListener::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_AudioListener, kDidAddComponent, &OnDidAddComponent, ClassID_Component);
}

Transform& AudioListener::GetCurrentTransform() const
{
    return GetTransform();
}

// Programs without an audio manager (tools, scenes built in tests) keep listeners out of any list.
void AudioListener::AddToManager()
{
    // Taken at enabling, so the first DoUpdate measures movement from here; an outdated position
    // would show up as a burst of false velocity.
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
    // Mode 2 is the per-frame update and mode 1 the fixed step.
    if (VelocityUpdateDue(m_VelocityUpdateMode, 2, GetGameObjectPtr()))
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (VelocityUpdateDue(m_VelocityUpdateMode, 1, GetGameObjectPtr()))
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    const Transform& transform = GetCurrentTransform();
    Vector3f position = transform.GetPosition();
    // Distance moved times the inverse time step: 0.5 units in 0.02 seconds is 0.5 * 50, a
    // velocity of 25.
    Vector3f velocity = (position - m_LastPosition) * GetTimeManager().GetInvDeltaTime();
    Vector3f up = NormalizeSafe(transform.TransformDirection(Vector3f(0, 1, 0)));
    Vector3f forward = NormalizeSafe(transform.TransformDirection(Vector3f(0, 0, 1)));
    GetAudioManager().UpdateListener(position, velocity, up, forward);
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::ChannelGroup* group = manager ? manager->GetChannelGroup_FX_IgnoreVolume() : nullptr;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (!group || !gameObject)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Quarn::Component& component = gameObject->GetComponentAtIndex(i);
        AudioKit::DSP* dsp = nullptr;
        if (AudioFilter* filter = dynamic_pptr_cast<AudioFilter>(&component))
            dsp = filter->GetDSP();
        else if (MonoBehaviour* script = dynamic_pptr_cast<MonoBehaviour>(&component))
            dsp = reinterpret_cast<AudioKit::DSP*>(script->GetOrCreateDSP());
        if (dsp)
        {
            // This method goes over all components each time, so a unit may still be chained from
            // an earlier call. It is taken out first so that it is not chained twice.
            LogKitError(dsp->remove());
            LogKitError(group->addDSP(dsp));
        }
    }
}

// Releases just the built-in filters beside the listener; AudioManager::CloseFMOD releases the
// script filters through AudioCustomFilterDSP::CleanupAll.
void AudioListener::Cleanup()
{
    if (Quarn::GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (AudioFilter* filter = dynamic_pptr_cast<AudioFilter>(&gameObject->GetComponentAtIndex(i)))
                filter->Cleanup();
}
