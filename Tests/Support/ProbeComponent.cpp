/*
 * Component callbacks and message receipts append to one process-wide log, and the query functions
 * return filtered copies of it. Registering a class takes two steps. Before the engine starts, the
 * super class id is stored in a map and a callback is left with the engine. When that callback
 * runs, it reads the id back, makes sure the super class exists and registers the probe. The
 * engine options must leave out the same ids, so that a class is not registered from both sides.
 */
#include "Tests/Support/ProbeComponent.h"

#include <algorithm>
#include <map>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Support/ClassCatalogue.h"

std::vector<ProbeEvent>& ProbeLog()
{
    // Built at the first call, so logging works at any stage of startup. Events stay until the
    // caller empties the returned vector.
    static std::vector<ProbeEvent> log;
    return log;
}

std::vector<ProbeEvent> ProbeEvents(const std::string& what)
{
    std::vector<ProbeEvent> events;
    for (const ProbeEvent& event : ProbeLog())
        if (event.what == what)
            events.push_back(event);
    return events;
}

std::vector<int> ProbeEventIDs(const std::string& what)
{
    std::vector<int> ids;
    for (const ProbeEvent& event : ProbeLog())
        if (event.what == what)
            ids.push_back(event.instanceID);
    return ids;
}

namespace
{
void Log(const std::string& what, Quarn::Component& component, int value)
{
    ProbeLog().push_back(ProbeEvent{what, component.GetInstanceID(), value, component.IsActive()});
}
}

void ProbeComponentBase::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The base class awakes first, so the active state logged below and the hook both see the
    // component after that step.
    Quarn::Component::AwakeFromLoad(mode);
    Log("awake", *this, int(mode));
    if (onAwake)
        onAwake(*this, int(mode));
}

void ProbeComponentBase::Deactivate(Quarn::DeactivateOperation operation)
{
    Log("deactivate", *this, int(operation));
    if (onDeactivate)
        onDeactivate(*this, int(operation));
}

void ProbeComponentBase::SupportedMessagesDidChange(int mask)
{
    Log("mask", *this, mask);
}

void ProbeComponentBase::WillDestroyComponent()
{
    Log("destroying", *this, 0);
}

template<class TransferFunction>
void ProbeComponentBase::Transfer(TransferFunction& transfer)
{
    Quarn::Component::Transfer(transfer);
    transfer.Transfer(m_Sibling, "m_Sibling");
    transfer.Transfer(m_Asset, "m_Asset");
}

void ProbeComponentBase::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); }
void ProbeComponentBase::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) { Transfer(transfer); }
void ProbeComponentBase::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); }
void ProbeComponentBase::VirtualRedirectTransfer(ProxyTransfer& transfer)
{
    // The proxy transfer needs a root node around the fields, so BeginTransfer and EndTransfer
    // must stay paired. The other three transfers go straight to the fields.
    transfer.BeginTransfer("Base", GetClassName().c_str(), reinterpret_cast<char*>(this), kNoTransferFlags);
    Transfer(transfer);
    transfer.EndTransfer();
}

void ProbeMessageCallback(Object* receiver, int messageID, MessageData& data)
{
    const char* name = Quarn::GameObject::GetMessageHandler().MessageIDToName(messageID);
    ProbeLog().push_back(ProbeEvent{std::string("message:") + name, receiver->GetInstanceID(), int(data.argumentValue),
                                    false});
}

bool ProbeCanHandleMessage(Object*, int, MessageData&)
{
    return true;
}

int& ProbeSuperClassID(int classID)
{
    // The registration callback takes no arguments, so the super class id reaches it through this
    // map. An id that was never set reads as 0.
    static std::map<int, int> supers;
    return supers[classID];
}

void RegisterProbeClassNow(int classID, int superClassID, int size, Object::FactoryFunction* factory)
{
    // The super class has to be known before its subclass. The class id itself must be in the
    // catalogue, as its name is read from there unchecked.
    if (Object::ClassIDToRTTI(superClassID) == nullptr)
        RegisterCatalogueClassNow(superClassID);
    Object::RegisterClass(classID, superClassID, FindCatalogueClass(classID)->name, size, factory, false);
}

void LeaveProbeClassByID(int classID, int, ProbeInitFunction* init, void (*registerClass)(), Object::FactoryFunction*)
{
    RegisterInitializeClassCallback(classID, registerClass, init, nullptr, nullptr);
}

EngineBootstrapOptions ProbeEngineOptions(const std::vector<int>& probeClassIDs)
{
    EngineBootstrapOptions options;
    // With game classes 1, 2, 3 and probe id 2 the result is 1, 3. Order is kept, and a probe id
    // outside the game's list has no effect.
    for (int classID : GameClassIDs())
        if (std::find(probeClassIDs.begin(), probeClassIDs.end(), classID) == probeClassIDs.end())
            options.classIDs.push_back(classID);
    return options;
}
