#pragma once

// A component class for tests that records what happens to it: awakenings (with the awake mode and
// whether its game object was active then), deactivations, message receipts and changes of the
// supported-message mask, in one process-wide log. It is registered under a class id the test
// chooses (in place of the catalogue's stub for that id) and can carry two serialized references.
//
//   LeaveProbeClass<ClassID_Light>(ClassID_Behaviour);   // before the engine starts
//   ScopedEngine engine(ProbeEngineOptions({ClassID_Light}));

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Tests/Support/EngineBootstrap.h"

struct ProbeEvent
{
    std::string what; // "awake", "deactivate", "message:<name>", "mask", "destroying"
    int instanceID;
    int value; // awake mode, deactivate operation, message argument, new mask
    bool gameObjectActive;
};

std::vector<ProbeEvent>& ProbeLog();
// The events of one kind, in order.
std::vector<ProbeEvent> ProbeEvents(const std::string& what);
// The instance ids of the events of one kind, in order.
std::vector<int> ProbeEventIDs(const std::string& what);

class ProbeComponentBase : public Quarn::Component
{
public:
    ProbeComponentBase(MemLabelId label, ObjectCreationMode mode) : Quarn::Component(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    int CalculateSupportedMessages() override { return m_SupportedMask; }
    void SupportedMessagesDidChange(int mask) override;
    void WillDestroyComponent() override;
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;
    void VirtualRedirectTransfer(ProxyTransfer&) override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    int m_SupportedMask = 0;
    // Stored as "m_Sibling" and "m_Asset".
    PPtr<Object> m_Sibling;
    PPtr<Object> m_Asset;
    // Run after the event is logged.
    std::function<void(ProbeComponentBase&, int)> onAwake;
    std::function<void(ProbeComponentBase&, int)> onDeactivate;

protected:
    ~ProbeComponentBase() override {}
};

template<int ID>
class ProbeComponent : public ProbeComponentBase
{
public:
    ProbeComponent(MemLabelId label, ObjectCreationMode mode) : ProbeComponentBase(label, mode) {}
    int GetClassIDVirtualInternal() const override { return ID; }

protected:
    ~ProbeComponent() override {}
};

// Logs "message:<name>" with the integer argument.
void ProbeMessageCallback(Object* receiver, int messageID, MessageData& data);
bool ProbeCanHandleMessage(Object* receiver, int messageID, MessageData& data);

typedef void ProbeInitFunction();
// Registers the probe class under the id (super class `superClassID`), with an optional initialise
// hook (where message callbacks are registered). Call before the engine starts.
void LeaveProbeClassByID(int classID, int superClassID, ProbeInitFunction* init,
                         void (*registerClass)(), Object::FactoryFunction* factory);

template<int ID>
Object* ProduceProbe(MemLabelId label, ObjectCreationMode mode)
{
    return ObjectProducer<ProbeComponent<ID>, false>::Produce(label, mode);
}

template<int ID>
void RegisterProbeClass();

void RegisterProbeClassNow(int classID, int superClassID, int size, Object::FactoryFunction* factory);
int& ProbeSuperClassID(int classID);

template<int ID>
void RegisterProbeClass()
{
    RegisterProbeClassNow(ID, ProbeSuperClassID(ID), int(sizeof(ProbeComponent<ID>)), &ProduceProbe<ID>);
}

template<int ID>
void LeaveProbeClass(int superClassID, ProbeInitFunction* init = nullptr)
{
    ProbeSuperClassID(ID) = superClassID;
    LeaveProbeClassByID(ID, superClassID, init, &RegisterProbeClass<ID>, &ProduceProbe<ID>);
}

// The game's classes with the probe ids left out (the probes register themselves).
EngineBootstrapOptions ProbeEngineOptions(const std::vector<int>& probeClassIDs);
