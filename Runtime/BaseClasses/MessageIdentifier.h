#pragma once

// Named notifications between components ("OnTransformChanged", "OnTriggerEnter" ...), each with at
// most one typed argument. Every identifier is a static object; its constructor enters it in the
// process-wide registration list before main runs, and start-up gives the messages small integer ids
// in byte-wise name order (MessageHandler::InitializeMessageIdentifiers).

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// Argument kinds beyond the class ids of the class registry.
enum MessageArgumentKind
{
    kNoMessageArgument = 0,
    ClassID_int = 100000,
    ClassID_bool = 100001,
    ClassID_float = 100002,
    ClassID_MonoObject = 100003,
    ClassID_Collision = 100004,
    ClassID_Vector3f = 100005,
    ClassID_RootMotionData = 100006,
    ClassID_Collision2D = 100007
};

// The argument of one message. Senders build it on the stack; a callback may write into the record
// that a pointer argument points to, and the sender reads it back afterwards.
struct MessageData
{
    int argumentKind = kNoMessageArgument;
    intptr_t argumentValue = 0;
    ScriptingObject* argumentScriptObject = nullptr;

    MessageData() = default;

    void SetInt(int value, int kind = ClassID_int)
    {
        argumentKind = kind;
        argumentValue = value;
    }
    void SetBool(bool value)
    {
        argumentKind = ClassID_bool;
        argumentValue = value ? 1 : 0;
    }
    void SetFloat(float value)
    {
        argumentKind = ClassID_float;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        argumentValue = intptr_t(bits);
    }
    void SetPointer(const void* pointer, int kind)
    {
        argumentKind = kind;
        argumentValue = reinterpret_cast<intptr_t>(pointer);
    }
    void SetScriptObject(ScriptingObject* object)
    {
        argumentKind = ClassID_MonoObject;
        argumentScriptObject = object;
    }

    int GetInt() const { return int(argumentValue); }
    bool GetBool() const { return argumentValue != 0; }
    float GetFloat() const
    {
        uint32_t bits = uint32_t(argumentValue);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    template<class T> T* GetPointer() const { return reinterpret_cast<T*>(argumentValue); }
};

struct MessageIdentifier
{
    enum Options
    {
        kSendToScripts = 1,
        kNotificationMessage = 2, // takes no part in the message table: keeps id -1
        kSkipDisabledScripts = 4
    };

    const char* messageName;
    const char* scriptParameterName;
    int messageID;
    int parameterClassID;
    int messageOptions;

    // Enters the identifier in the registration list; it must live as long as the process.
    MessageIdentifier(const char* name, int options, int parameterClassID = 0, const char* scriptParameterName = nullptr);

    // The registered identifiers, in registration order.
    static std::vector<MessageIdentifier*> GetRegisteredMessages();
    // The registered identifiers whose kNotificationMessage bit equals `notification`, by name
    // (byte-wise order). A name defined twice keeps its first definition; conflicting parameters
    // or options are reported.
    static std::map<std::string, MessageIdentifier> GetSortedMessages(bool notification);
    // Frees the registration list (engine shut-down).
    static void Cleanup();
};

// The built-in messages.
extern MessageIdentifier kEnterTrigger;
extern MessageIdentifier kExitTrigger;
extern MessageIdentifier kStayTrigger;
extern MessageIdentifier kEnterContact;
extern MessageIdentifier kExitContact;
extern MessageIdentifier kStayContact;
extern MessageIdentifier kCollisionEnter2D;
extern MessageIdentifier kCollisionExit2D;
extern MessageIdentifier kCollisionStay2D;
extern MessageIdentifier kTriggerEnter2D;
extern MessageIdentifier kTriggerExit2D;
extern MessageIdentifier kTriggerStay2D;
extern MessageIdentifier kJointBreak;
extern MessageIdentifier kTransformChanged;
extern MessageIdentifier kBeforeTransformParentChanged;
extern MessageIdentifier kTransformParentChanged;
extern MessageIdentifier kTransformChildrenChanged;
extern MessageIdentifier kParticleCollisionEvent;
extern MessageIdentifier kDidModifyValidity;
extern MessageIdentifier kDidDeleteMesh;
extern MessageIdentifier kDidModifyBounds;
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kLayerChanged;
extern MessageIdentifier kDestroyedComponentNotification;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kPreCull;
extern MessageIdentifier kPostRender;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kAnimatorMove;
extern MessageIdentifier kAnimatorMoveBuiltin;
extern MessageIdentifier kAnimatorIK;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kRecreateRigidBodyDependencies2D;
extern MessageIdentifier kServerInitialized;
extern MessageIdentifier kPlayerConnected;
extern MessageIdentifier kConnectedToServer;
extern MessageIdentifier kPlayerDisconnected;
extern MessageIdentifier kDisconnectedFromServer;
extern MessageIdentifier kConnectionAttemptFailed;
extern MessageIdentifier kMasterServerConnectionAttemptFailed;
extern MessageIdentifier kDisconnectedFromMasterServer;
extern MessageIdentifier kMasterServerEvent;
extern MessageIdentifier kLevelWasLoaded;
extern MessageIdentifier kPlayerPause;
extern MessageIdentifier kPlayerFocus;
extern MessageIdentifier kPlayerQuit;
extern MessageIdentifier kTerrainChanged;
extern MessageIdentifier kSetLightmapIndex;
extern MessageIdentifier kShiftLightmapIndex;
extern MessageIdentifier kDidModifyAnimatorController;
extern MessageIdentifier kDidModifyMotion;
extern MessageIdentifier kDidVelocityChange;
extern MessageIdentifier kDidModifyAvatar;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kCanvasGroupChanged;
extern MessageIdentifier kCanvasHierarchyChanged;
