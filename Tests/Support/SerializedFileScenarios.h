// Serialized-file scenarios shared by the serialized-file tests and benchmarks: a small serialized
// class with a number, a text, an array and a reference, its exact stored bytes, and folders of
// data files written with the engine's writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"
#include "Runtime/Utilities/dynamic_array.h"

enum
{
    kSerializedTestAssetClassID = 22,
    // An abstract class: listed in files, never produced.
    kSerializedTestAbstractClassID = 24,
};

class SerializedTestAsset : public Object
{
public:
    SerializedTestAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    static int GetClassIDStatic() { return kSerializedTestAssetClassID; }
    static const char* GetClassStringStatic() { return "SerializedTestAsset"; }
    static void RegisterClass();
    int GetClassIDVirtualInternal() const override { return kSerializedTestAssetClassID; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t m_Value = 0;
    std::string m_Text;
    std::vector<int32_t> m_Numbers;
    std::vector<PPtr<Object> > m_References;
    // Instruction flags of the last read.
    int m_ReadFlags = 0;

    // (instance id, mode) of every AwakeFromLoad, in call order.
    static std::vector<std::pair<int, int> > s_Awakened;
};

// Leaves the registration callbacks of the test classes (call before the engine bootstrap).
void RegisterSerializedTestClasses();

// The stored bytes of a SerializedTestAsset as its Transfer writes them; references as their stored
// (local file index, path id) pairs.
dynamic_array<uint8_t> SerializedTestAssetBytes(int32_t value, const std::string& text, const std::vector<int32_t>& numbers,
                                                const std::vector<std::pair<int32_t, int32_t> >& references = {});

SerializedTestAsset* MakeSerializedTestAsset(int32_t value, const std::string& text, const std::vector<int32_t>& numbers = {});

// Writes count small assets into folder/pathName with the engine's writer, then destroys them.
bool WriteSmallAssetFile(const std::string& folder, const std::string& pathName, int count);

// Writes the bytes to the path; false when that fails.
bool WriteWholeFile(const std::string& path, const dynamic_array<uint8_t>& bytes);

// Reads every object of a file once, the way a scene load does (objects made as on the loading
// thread wait in the manager's activation queue, then are registered, checked and awakened through an
// awake queue with mode 3; one a reference asks for while the file is read is taken from the
// activation queue then): scene objects are not persistent, asset objects are. Answers the objects in
// table order (null where none was made).
std::vector<Object*> LoadWholeSerializedFile(const std::string& path, bool isScene);

// The stored bytes of one object of a file image.
std::vector<uint8_t> StoredObjectBytes(const dynamic_array<uint8_t>& image, int pathID);

// A file image in memory cut into the fixed-size blocks memory-block streams take.
std::vector<uint8_t*> MemoryBlocksOf(uint8_t* bytes, size_t size);
