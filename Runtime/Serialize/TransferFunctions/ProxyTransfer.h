// Builds the type tree of a class: one node per visited field with its name, type name, byte
// size (-1 once anything variable is inside), index, version, meta flags and byte offset.
#pragma once

#include <iterator>
#include <type_traits>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class TypeTree;

class ProxyTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapPPtrTransfer = false;
    static constexpr bool kIsProxyTransfer = true;

    // Nothing is open until the first BeginTransfer, which fills the root.
    ProxyTransfer(TypeTree& root, int flags, void* objectPtr, int objectSize);

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferBasicData(T&) { SetActiveByteSize(int(sizeof(T))); }

    template<class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef std::remove_cv_t<std::remove_reference_t<decltype(*std::begin(data))> > Element;
        int size = int(std::size(data));
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    template<class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int size = int(data.size());
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        SerializeMapEntry<T> entry{};
        Transfer(entry, "data");
        EndArrayTransfer();
    }

    void TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(unsigned byteSize, void* copyData, int metaData = 0);

    void BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, int& size, TransferMetaFlags metaFlags);
    void EndArrayTransfer();

    void SetVersion(int version);
    // Adds meta flags to the open node; the fields opened inside it inherit them.
    void AddMetaFlag(TransferMetaFlags flags);
    // Marks the last child of the open node "align after this field".
    void Align();
    // The byte size of the open node; a leaf's caller sets its width.
    void SetActiveByteSize(int size);

private:
    TypeTree* m_TypeTree;
    TypeTree* m_ActiveFather = nullptr;
    char* m_ObjectPtr;
    int m_ObjectSize;
    int m_Index = 0;
    bool m_TypelessPending = false;
};
