// Reads fields in transfer order, little-endian, through a CachedReader. Element counts are
// checked against the bytes left in the object before anything is allocated for them; a
// refused count is reported as a corrupted file and the container stays empty.
#pragma once

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Utilities/ResizeTrimmed.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

template<>
class StreamedBinaryRead<false> : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapPPtrTransfer = false;
    static constexpr bool kIsProxyTransfer = false;

    // Stores the flags and returns the reader, which the owner attaches to a source (InitRead).
    CachedReader& Init(int flags)
    {
        m_Flags = flags;
        m_UserData = nullptr;
        return m_Cache;
    }
    CachedReader& GetCachedReader() { return m_Cache; }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, *this); }
    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, *this); }

    template<class T>
    void TransferBasicData(T& data) { m_Cache.Read(data); }
    void TransferBasicData(bool& data)
    {
        uint8_t value;
        m_Cache.Read(value);
        data = value != 0;
    }

    // Raw bytes, no alignment.
    void ReadDirect(void* data, int size) { m_Cache.Read(data, size_t(size)); }

    template<class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef typename T::value_type Element;
        if (m_Cache.GetActiveResourceImage() != nullptr)
        {
            ReadArrayFromResourceImage(data);
            return;
        }
        int32_t size = ReadCount(SerializeTraits<Element>::kMinStoredSize);
        ResizeExactly(data, size_t(size));
        // A container whose storage was refused (an arena out of memory) stays empty: the stored
        // elements are read past, never into it.
        if (std::size(data) != size_t(size))
        {
            SkipElements<Element>(size);
            return;
        }
        if constexpr (SerializeTraits<Element>::kIsBlockCopyable)
            m_Cache.Read(std::data(data), size_t(size) * sizeof(Element));
        else
            for (auto& element : data)
                Transfer(element, "data");
    }

    // A fixed array takes the elements it has room for; stored elements beyond that are read
    // and dropped so that the stream stays in step.
    template<class T, size_t N>
    void TransferSTLStyleArray(T (&data)[N], TransferMetaFlags = kNoTransferFlags)
    {
        int32_t size = ReadCount(SerializeTraits<T>::kMinStoredSize);
        for (int32_t i = 0; i < size; i++)
        {
            if (size_t(i) < N)
                Transfer(data[i], "data");
            else
            {
                T dropped{};
                Transfer(dropped, "data");
            }
        }
    }

    // A map keeps the entry read first for a repeated key; a multimap keeps all.
    template<class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef SerializeMapEntry<T> Entry;
        int32_t size = ReadCount(SerializeTraits<Entry>::kMinStoredSize);
        data.clear();
        for (int32_t i = 0; i < size; i++)
        {
            Entry entry{};
            Transfer(entry, "data");
            data.insert(data.end(), std::move(entry));
        }
    }

    // The length of a raw block; a length that cannot fit in the object reads as 0. With an active
    // resource-image request the stream holds the block's int32 size and int32 offset inside the
    // image instead: a range outside the image reads as 0 with the image's error, and the request
    // is cleared.
    void TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    // Reads the bytes (skips them for a null buffer), then aligns; a block of the image is copied
    // from there and leaves the stream where it is.
    void TransferTypelessData(unsigned byteSize, void* copyData, int metaData = 0);

    // With an active resource-image request: reads the size and offset of the data inside the
    // resource file and answers true; otherwise reads nothing.
    bool ReadStreamingInfo(StreamingInfo* info);

    void Align() { m_Cache.Align4Read(); }

private:
    template<class Element>
    void SkipElements(int32_t size)
    {
        if constexpr (SerializeTraits<Element>::kIsBlockCopyable)
            m_Cache.Skip(int(size_t(size) * sizeof(Element)));
        else
            for (int32_t i = 0; i < size; i++)
            {
                Element dropped{};
                Transfer(dropped, "data");
            }
    }

    int32_t ReadCount(size_t minElementSize)
    {
        int32_t size;
        m_Cache.Read(size);
        return m_Cache.CheckStoredCount(size, minElementSize) ? size : 0;
    }

    // Gives the container exactly size elements and a capacity of exactly size (a string just
    // takes the length); the elements are overwritten by the read that follows, so those a block
    // read fills need no initialising first.
    template<class T>
    static void ResizeExactly(T& data, size_t size)
    {
        if constexpr (requires { typename T::traits_type; })
            data.resize(size);
        else if constexpr (SerializeTraits<typename T::value_type>::kIsBlockCopyable && requires { resize_trimmed_for_overwrite(data, 0u); })
            resize_trimmed_for_overwrite(data, unsigned(size));
        else
            resize_trimmed(data, unsigned(size));
    }

    // The array's elements lie in the active resource image: int32 count, int32 offset.
    template<class T>
    void ReadArrayFromResourceImage(T& data)
    {
        typedef typename T::value_type Element;
        int32_t count, offset;
        m_Cache.Read(count);
        m_Cache.Read(offset);
        const uint8_t* source = count >= 0 ? m_Cache.FetchResourceImageData(uint32_t(offset), size_t(count) * sizeof(Element)) : nullptr;
        m_Cache.ClearActiveResourceImage();
        data.clear();
        if (source == nullptr)
            return;
        // A byte array points into the image instead of owning a copy.
        if constexpr (sizeof(Element) == 1 && requires { data.assign_external(nullptr, nullptr); })
            data.assign_external(const_cast<Element*>(reinterpret_cast<const Element*>(source)),
                                 const_cast<Element*>(reinterpret_cast<const Element*>(source)) + count);
        else if constexpr (SerializeTraits<Element>::kIsBlockCopyable)
        {
            ResizeExactly(data, size_t(count));
            if (count != 0 && std::size(data) == size_t(count))
                std::memcpy(std::data(data), source, size_t(count) * sizeof(Element));
        }
    }

    CachedReader m_Cache;
    // The block TransferTypeless found in the resource image, for TransferTypelessData.
    const uint8_t* m_TypelessImageData = nullptr;
    unsigned m_TypelessImageSize = 0;
    bool m_TypelessFromImage = false;
};
