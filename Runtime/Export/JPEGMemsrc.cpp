/*
 * Installs a set of callbacks that let libjpeg read an image straight from the caller's bytes,
 * which must outlive the decoding. The whole buffer is handed over at once, so the fill callback
 * is reached only after the real data has run out, by a read or by a long skip.
 */
#include "Runtime/Export/JPEGMemsrc.h"

#include <jerror.h>

namespace
{
struct MemorySource
{
    // Must stay the first member: the fill callback casts cinfo->src back to the whole struct.
    jpeg_source_mgr manager;
    JOCTET endOfImage[2];
};

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    MemorySource* source = reinterpret_cast<MemorySource*>(cinfo->src);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->endOfImage[0] = 0xFF;
    source->endOfImage[1] = JPEG_EOI;
    source->manager.next_input_byte = source->endOfImage;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    // Skipping 10 bytes with 4 left takes 4, then 2 from each supplied marker, until the last 2
    // fit.
    while (count > long(source->bytes_in_buffer))
    {
        count -= long(source->bytes_in_buffer);
        fill_input_buffer(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}
} // namespace

void jpeg_memory_src(j_decompress_ptr cinfo, const unsigned char* data, size_t size)
{
    // The permanent pool keeps the source for the life of cinfo, so a second image reuses it.
    if (cinfo->src == nullptr)
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
    jpeg_source_mgr* source = cinfo->src;
    source->next_input_byte = data;
    source->bytes_in_buffer = size;
    source->init_source = init_source;
    source->fill_input_buffer = fill_input_buffer;
    source->skip_input_data = skip_input_data;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = term_source;
}
