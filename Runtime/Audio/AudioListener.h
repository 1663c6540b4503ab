#pragma once

// The audio listener: hands the kit the position, velocity and orientation of its game object as
// the kit's 3D listener, each frame or in the fixed step when a rigid body moves it.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class Transform;

class AudioListener : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioListener, AudioBehaviour)

    AudioListener(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void DoUpdate();
    // Chains the game object's filters into "FX_IgnoreVol".
    void ApplyFilters();
    void Cleanup();
    Transform& GetCurrentTransform() const;

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    ListNode<AudioListener>& GetNode() { return m_Node; }

protected:
    ~AudioListener() override;

private:
    Vector3f m_LastPosition;
    int m_VelocityUpdateMode;
    ListNode<AudioListener> m_Node;
};

void RegisterClass_AudioListener();
