// Visits only the object references of a class. Each reference's instance id goes, with the
// meta flags in force at that field, to a GenerateIDFunctor; with write-back on, the answer is
// stored in the reference. Fields that cannot hold references are not visited at all.
#pragma once

#include <iterator>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class GenerateIDFunctor
{
public:
    // The visited instance id and the meta flags in force; answers the id to store.
    virtual int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class RemapPPtrTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapPPtrTransfer = true;
    static constexpr bool kIsProxyTransfer = false;

    RemapPPtrTransfer(int flags, bool readPPtrs);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }
    // Whether the functor's answers are written back into the references.
    bool IsReadingPPtr() const { return m_ReadPPtrs; }
    TransferMetaFlags GetMetaFlags() const { return m_CachedMetaMaskStackTop; }

    // Hands one reference's id to the functor under the current meta flags.
    int GenerateInstanceID(int instanceID) { return m_GenerateIDFunctor->GenerateInstanceID(instanceID, m_CachedMetaMaskStackTop); }

    void PushMetaFlag(TransferMetaFlags flags);
    void PopMetaFlag();

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::kMightContainPPtr)
        {
            if (metaFlags != kNoTransferFlags)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != kNoTransferFlags)
                PopMetaFlag();
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T&) {}

    template<class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef std::remove_cv_t<std::remove_reference_t<decltype(*std::begin(data))> > Element;
        if constexpr (SerializeTraits<Element>::kMightContainPPtr)
        {
            if (metaFlags != kNoTransferFlags)
                PushMetaFlag(metaFlags);
            for (auto& element : data)
                Transfer(element, "data");
            if (metaFlags != kNoTransferFlags)
                PopMetaFlag();
        }
    }

    template<class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef SerializeMapEntry<T> Entry;
        typedef std::remove_const_t<typename T::key_type> Key;
        if constexpr (SerializeTraits<Entry>::kMightContainPPtr)
        {
            if (metaFlags != kNoTransferFlags)
                PushMetaFlag(metaFlags);
            if (SerializeTraits<Key>::kMightContainPPtr && m_ReadPPtrs)
            {
                // Keys may change: visit copies and rebuild the container in its order.
                std::vector<Entry> entries(data.begin(), data.end());
                for (Entry& entry : entries)
                    Transfer(entry, "data");
                data.clear();
                for (Entry& entry : entries)
                    data.insert(data.end(), std::move(entry));
            }
            else
            {
                for (auto& entry : data)
                {
                    if constexpr (std::is_same_v<typename T::value_type, typename T::key_type>)
                        Transfer(const_cast<Key&>(entry), "data");
                    else
                    {
                        Transfer(const_cast<Key&>(entry.first), "first");
                        Transfer(entry.second, "second");
                    }
                }
            }
            if (metaFlags != kNoTransferFlags)
                PopMetaFlag();
        }
    }

    void TransferTypeless(unsigned*, const char*, TransferMetaFlags = kNoTransferFlags) {}
    void TransferTypelessData(unsigned, void*, int = 0) {}
    void Align() {}

private:
    GenerateIDFunctor* m_GenerateIDFunctor = nullptr;
    std::vector<TransferMetaFlags, stl_allocator<TransferMetaFlags, kMemTempAllocId> > m_MetaMaskStack;
    TransferMetaFlags m_CachedMetaMaskStackTop = kNoTransferFlags;
    bool m_ReadPPtrs;
};
