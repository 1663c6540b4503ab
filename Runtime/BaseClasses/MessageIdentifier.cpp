/*
 * Keeps the process-wide list of message identifiers and defines the built-in messages. Each
 * identifier's constructor appends a node that points back to it, so the list is complete once
 * static construction is done. MessageHandler then asks for the messages sorted by name, numbers
 * them, and writes the ids back through the registered pointers. Cleanup frees the nodes at the
 * end, after which both queries return nothing.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The registration list. Identifiers are static objects constructed before main, so the list head
// must be constant-initialised.
struct RegisteredNode
{
    // Points to the static object itself and does not own it; Cleanup frees the node alone.
    MessageIdentifier* identifier;
    RegisteredNode* next;
};

RegisteredNode* gRegisteredHead = nullptr;
// Appending at the tail keeps registration order, which decides whose definition counts as the
// first when a name occurs twice.
RegisteredNode* gRegisteredTail = nullptr;
}

// Both strings are kept as bare pointers, so they must outlive the identifier; the built-in
// messages pass literals. The id stays -1 until MessageHandler::InitializeMessageIdentifiers
// assigns one. Copying an identifier does not run this constructor, so the copies held in the
// sorted map and in the handler's table never enter the list.
MessageIdentifier::MessageIdentifier(const char* name, int options, int parameterClass, const char* scriptParameter)
    : messageName(name), scriptParameterName(scriptParameter), messageID(-1), parameterClassID(parameterClass),
      messageOptions(options)
{
    RegisteredNode* node = static_cast<RegisteredNode*>(QUARN_MALLOC(kMemPermanent, sizeof(RegisteredNode)));
    node->identifier = this;
    node->next = nullptr;
    // Only the first identifier finds no tail; it becomes the head as well.
    if (gRegisteredTail != nullptr)
        gRegisteredTail->next = node;
    else
        gRegisteredHead = node;
    gRegisteredTail = node;
}

// Hands out pointers to the live objects, not copies, because the caller writes the assigned ids
// through them.
std::vector<MessageIdentifier*> MessageIdentifier::GetRegisteredMessages()
{
    std::vector<MessageIdentifier*> result;
    for (RegisteredNode* node = gRegisteredHead; node != nullptr; node = node->next)
        result.push_back(node->identifier);
    return result;
}

// Returns copies keyed by name, so changing an entry leaves the registered identifier as it was.
// The key is a std::string, so equal names from different source files meet in one entry even if
// their literals have different addresses.
std::map<std::string, MessageIdentifier> MessageIdentifier::GetSortedMessages(bool notification)
{
    std::map<std::string, MessageIdentifier> sorted;
    for (RegisteredNode* node = gRegisteredHead; node != nullptr; node = node->next)
    {
        const MessageIdentifier& identifier = *node->identifier;
        // The masked option is reduced to a bool first, because the bit has the value 2 and would
        // not compare equal to true.
        if (((identifier.messageOptions & kNotificationMessage) != 0) != notification)
            continue;
        auto found = sorted.find(identifier.messageName);
        if (found == sorted.end())
        {
            sorted.emplace(identifier.messageName, identifier);
            continue;
        }
        // From here on the name is a duplicate. Differences are only reported: the first
        // definition stays in the map and supplies the parameter class and options that the
        // handler works with.
        const MessageIdentifier& first = found->second;
        const std::string conflict = std::string("There are conflicting definitions of the message: ") + identifier.messageName +
                                     ". The parameter of one message has to be the same across all definitions of that message.";
        if (first.parameterClassID != identifier.parameterClassID)
            ErrorString(conflict);
        if (first.scriptParameterName != identifier.scriptParameterName)
            ErrorString(conflict);
        // Both definitions passed the filter above, so they agree on kNotificationMessage; a
        // difference here lies in the other option bits, such as one definition having
        // kSendToScripts and the other not.
        if (first.messageOptions != identifier.messageOptions)
            ErrorString(std::string("There are conflicting options of the message: ") + identifier.messageName);
    }
    return sorted;
}

// Must run after the last use of the list, as ids can no longer be assigned once it is empty.
void MessageIdentifier::Cleanup()
{
    RegisteredNode* node = gRegisteredHead;
    while (node != nullptr)
    {
        // Read before the node is freed, since the node's memory must not be touched afterwards.
        RegisteredNode* next = node->next;
        QUARN_FREE(kMemPermanent, node);
        node = next;
    }
    // With both pointers null, later queries see an empty list instead of freed nodes, and a new
    // identifier would start a fresh one.
    gRegisteredHead = nullptr;
    gRegisteredTail = nullptr;
}

// clang-format off
MessageIdentifier kEnterTrigger("OnTriggerEnter", MessageIdentifier::kSendToScripts, ClassID_Collider);
MessageIdentifier kExitTrigger("OnTriggerExit", MessageIdentifier::kSendToScripts, ClassID_Collider);
MessageIdentifier kStayTrigger("OnTriggerStay", MessageIdentifier::kSendToScripts, ClassID_Collider);
// The collision kinds come from MessageArgumentKind, which adds argument kinds beyond the
// registered classes. A class's callback must be registered with the same kind, or with 0, or
// Initialize refuses it.
MessageIdentifier kEnterContact("OnCollisionEnter", MessageIdentifier::kSendToScripts, ClassID_Collision);
MessageIdentifier kExitContact("OnCollisionExit", MessageIdentifier::kSendToScripts, ClassID_Collision);
MessageIdentifier kStayContact("OnCollisionStay", MessageIdentifier::kSendToScripts, ClassID_Collision);
MessageIdentifier kCollisionEnter2D("OnCollisionEnter2D", MessageIdentifier::kSendToScripts, ClassID_Collision2D);
MessageIdentifier kCollisionExit2D("OnCollisionExit2D", MessageIdentifier::kSendToScripts, ClassID_Collision2D);
MessageIdentifier kCollisionStay2D("OnCollisionStay2D", MessageIdentifier::kSendToScripts, ClassID_Collision2D);
MessageIdentifier kTriggerEnter2D("OnTriggerEnter2D", MessageIdentifier::kSendToScripts, ClassID_Collider2D);
MessageIdentifier kTriggerExit2D("OnTriggerExit2D", MessageIdentifier::kSendToScripts, ClassID_Collider2D);
MessageIdentifier kTriggerStay2D("OnTriggerStay2D", MessageIdentifier::kSendToScripts, ClassID_Collider2D);
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts, ClassID_float);
// Without kSendToScripts, a catch-all callback does not count as a receiver; only classes with
// their own callback for the id get this message.
MessageIdentifier kTransformChanged("OnTransformChanged", 0, ClassID_int);
// The parameter class defaults to 0, meaning no argument. A callback registered with a nonzero
// kind would be a mismatch.
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", MessageIdentifier::kSendToScripts, ClassID_GameObject);
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity", 0);
// The string, not the variable name, is what sorting and MessageNameToID use.
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", 0, ClassID_Mesh);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", 0);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0);
MessageIdentifier kLayerChanged("OnLayersChanged", 0);
// Has no place in the message table and keeps id -1, so MessageHandler::HasMessageCallback answers
// false for it in every class.
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", MessageIdentifier::kNotificationMessage);
MessageIdentifier kDidAddComponent("OnDidAddComponent", 0, ClassID_Component);
MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", MessageIdentifier::kSendToScripts | MessageIdentifier::kSkipDisabledScripts);
MessageIdentifier kPreCull("OnPreCull", MessageIdentifier::kSendToScripts | MessageIdentifier::kSkipDisabledScripts);
MessageIdentifier kPostRender("OnPostRender", MessageIdentifier::kSendToScripts | MessageIdentifier::kSkipDisabledScripts);
MessageIdentifier kPreRender("OnPreRender", MessageIdentifier::kSendToScripts | MessageIdentifier::kSkipDisabledScripts);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kSendToScripts, ClassID_MonoObject);
MessageIdentifier kAnimatorMove("OnAnimatorMove", MessageIdentifier::kSendToScripts | MessageIdentifier::kSkipDisabledScripts);
// A separate message from OnAnimatorMove, with its own id; it carries a RootMotionData argument
// and is not sent to scripts.
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, ClassID_RootMotionData);
MessageIdentifier kAnimatorIK("OnAnimatorIK", MessageIdentifier::kSendToScripts | MessageIdentifier::kSkipDisabledScripts, ClassID_int);
// Ids follow the byte order of names, not the order of these lines: this one sorts before every
// "On..." name because 'F' precedes 'O'. Adding a message therefore shifts the ids of all names
// after it.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0);
MessageIdentifier kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", 0, ClassID_Rigidbody2D);
// The argument travels as an int, while the fourth value names the type for the script side.
// Definitions that share a message name must agree on both.
MessageIdentifier kServerInitialized("OnServerInitialized", MessageIdentifier::kSendToScripts, ClassID_int, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", MessageIdentifier::kSendToScripts, ClassID_int, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", MessageIdentifier::kSendToScripts);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", MessageIdentifier::kSendToScripts, ClassID_int, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", MessageIdentifier::kSendToScripts, ClassID_int, "NetworkDisconnection");
MessageIdentifier kConnectionAttemptFailed("OnFailedToConnect", MessageIdentifier::kSendToScripts, ClassID_int, "NetworkConnectionError");
MessageIdentifier kMasterServerConnectionAttemptFailed("OnFailedToConnectToMasterServer", MessageIdentifier::kSendToScripts, ClassID_int, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", MessageIdentifier::kSendToScripts, ClassID_int, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", MessageIdentifier::kSendToScripts, ClassID_int, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts, ClassID_int);
MessageIdentifier kPlayerPause("OnApplicationPause", MessageIdentifier::kSendToScripts, ClassID_bool);
MessageIdentifier kPlayerFocus("OnApplicationFocus", MessageIdentifier::kSendToScripts, ClassID_bool);
MessageIdentifier kPlayerQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);
MessageIdentifier kTerrainChanged("OnTerrainChanged", MessageIdentifier::kSendToScripts, ClassID_int, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", MessageIdentifier::kSendToScripts, ClassID_int);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", MessageIdentifier::kSendToScripts, ClassID_int);
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", 0);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", 0);
// Carries kSkipDisabledScripts without kSendToScripts, so a catch-all callback still does not make
// a class a receiver.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", MessageIdentifier::kSkipDisabledScripts, ClassID_Vector3f);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", 0);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", MessageIdentifier::kSendToScripts);
MessageIdentifier kCanvasGroupChanged("OnCanvasGroupChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kCanvasHierarchyChanged("OnCanvasHierarchyChanged", 0);
// clang-format on
