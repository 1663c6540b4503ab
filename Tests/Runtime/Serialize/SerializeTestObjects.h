// Engine classes made for the serialization tests, registered under class ids the engine does not
// use. Tests call RegisterSerializeTestClasses() before the engine starts.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

enum SerializeTestClassID
{
    ClassID_TestNamedAsset = 226,
    ClassID_ReferenceHolder = 227,
    ClassID_VaryingLayout = 228,
};

// m_Name, then an int and two bytes: 10 bytes for an empty name.
class TestNamedAsset : public NamedObject
{
    REGISTER_DERIVED_CLASS(TestNamedAsset, NamedObject)
    TestNamedAsset(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back(int(mode)); }

    int32_t m_Value = 0;
    uint8_t m_A = 0;
    uint8_t m_B = 0;
    std::vector<int> awakeModes;

protected:
    ~TestNamedAsset() override {}
};

// When set, every ReferenceHolder notes "load <m_Value>" once it is read and "visit <m_Value>"
// when a reference pass walks it.
extern std::vector<std::string>* gReferenceHolderEvents;

// References of every kind, strong and weak.
class ReferenceHolder : public NamedObject
{
    REGISTER_DERIVED_CLASS(ReferenceHolder, NamedObject)
    ReferenceHolder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t m_Value = 0;
    PPtr<Object> m_Strong;
    PPtr<Object> m_Weak;
    ImmediatePtr<Object> m_Immediate;
    std::vector<PPtr<Object> > m_StrongList;
    std::map<int32_t, PPtr<Object> > m_Table;
    std::set<PPtr<Object> > m_Set;

protected:
    ~ReferenceHolder() override {}
};

// Its stored layout depends on the object, as a script component's does.
class VaryingLayout : public NamedObject
{
    REGISTER_DERIVED_CLASS(VaryingLayout, NamedObject)
    VaryingLayout(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    bool GetNeedsPerObjectTypeTree() const override { return true; }

    bool hasExtra = false;
    int32_t m_Value = 0;
    float m_Extra = 0;

protected:
    ~VaryingLayout() override {}
};

void RegisterSerializeTestClasses();
