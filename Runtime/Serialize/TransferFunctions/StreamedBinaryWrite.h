// Writes fields in transfer order, little-endian, through a CachedWriter.
#pragma once

#include <iterator>
#include <type_traits>

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

template<>
class StreamedBinaryWrite<false> : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    static constexpr bool kIsRemapPPtrTransfer = false;
    static constexpr bool kIsProxyTransfer = false;

    // Stores the flags and the target and returns the writer, which the owner attaches to a sink.
    CachedWriter& Init(int flags, BuildTargetSelection target);
    CachedWriter& GetCachedWriter() { return m_Cache; }
    const BuildTargetSelection& GetBuildingTarget() const { return m_Target; }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, *this); }
    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, *this); }

    template<class T>
    void TransferBasicData(T& data) { m_Cache.Write(data); }
    void TransferBasicData(bool& data)
    {
        uint8_t value = data ? 1 : 0;
        m_Cache.Write(value);
    }

    template<class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef std::remove_cv_t<std::remove_reference_t<decltype(*std::begin(data))> > Element;
        int32_t size = int32_t(std::size(data));
        m_Cache.Write(size);
        if constexpr (SerializeTraits<Element>::kIsBlockCopyable)
            m_Cache.Write(std::data(data), size_t(size) * sizeof(Element));
        else
            for (auto& element : data)
                Transfer(element, "data");
    }

    template<class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        int32_t size = int32_t(data.size());
        m_Cache.Write(size);
        for (auto& entry : data)
        {
            if constexpr (std::is_same_v<typename T::value_type, typename T::key_type>)
                Transfer(const_cast<typename T::key_type&>(entry), "data");
            else
            {
                Transfer(const_cast<typename T::key_type&>(entry.first), "first");
                Transfer(entry.second, "second");
            }
        }
    }

    // The int32 length; for a block that goes to the resource image, the int32 offset of its bytes
    // there follows (16-byte aligned, as the image's memory is when it is read).
    void TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    // Writes the bytes (zero bytes for a null buffer), then aligns; the bytes of a block that goes to
    // the resource image are appended to it instead, and the stream gets no padding.
    void TransferTypelessData(unsigned byteSize, void* copyData, int metaData = 0);

    // The resource image the objects' GPU data go to (the file's "resG"); null: none.
    void SetResourceImageSink(dynamic_array<uint8_t>* image) { m_ResourceImage = image; }
    // The next typeless block goes to the resource image, when there is one.
    void RequestResourceImage() { m_ImageRequest = m_ResourceImage != nullptr; }

    void Align() { m_Cache.Align4Write(); }

private:
    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
    dynamic_array<uint8_t>* m_ResourceImage = nullptr;
    bool m_ImageRequest = false;
};
