#pragma once
// A libjpeg data source over bytes in memory. A truncated image decodes as far as its data goes:
// past the end the source warns (JWRN_JPEG_EOF) and supplies an end-of-image marker.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

void jpeg_memory_src(j_decompress_ptr cinfo, const unsigned char* data, size_t size);
