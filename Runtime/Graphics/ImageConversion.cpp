/*
 * Decodes JPEG or PNG bytes into a Texture2D and encodes images as PNG or JPEG bytes, using
 * libjpeg and libpng. On load, a decoder learns the image's size, has the texture set up to match,
 * and writes rows straight into its level 0; the general loader puts a placeholder there when both
 * decoders refuse. On save, the image is first blitted into a temporary whose byte layout the
 * encoder takes, and the encoder's output callbacks append to the caller's array. The callbacks
 * find their state through pointers kept in the library structs, so that state has to outlive the
 * library calls that use it.
 */
#include "Runtime/Graphics/ImageConversion.h"

// libpng and libjpeg report errors by longjmp: the functions that call setjmp hold no object with a
// destructor, keep what they change after setjmp in volatile locals, and free their buffers on the
// error path. Conversions into temporary images happen in the callers, outside those frames.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/File.h"

namespace
{
// The largest side a texture takes (Texture2D::InitTexture): larger images are refused before
// anything is allocated for them.
const int kMaxDecodedSide = 10000;
// Output collects in a buffer of this size before it is appended to the array, so it sets how
// often the array grows, not how large a JPEG may be.
const size_t kJpegBufferSize = 65535;

// Growth at least doubles the capacity, so the many small writes of an encoder do not reallocate
// each time. With 4000 bytes held, a capacity of 4096 and 200 more to add, it reserves max(4200,
// 8192) = 8192. The source must not lie inside the array, since reserving may move the storage.
void AppendBytes(dynamic_array<unsigned char>& out, const void* bytes, size_t count)
{
    const size_t size = out.size();
    if (size + count > out.capacity())
        out.reserve(std::max(size + count, out.capacity() * 2));
    out.resize_uninitialized(size + count);
    std::memcpy(out.data() + size, bytes, count);
}

// The texture's level 0 as a view exactly the image's size and format, or false.
bool GetDecodeTarget(Texture2D& texture, int width, int height, TextureFormat format, ImageReference& view)
{
    // A texture that already matches keeps its storage; otherwise it is set up again, which
    // discards its old contents even if decoding fails later.
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetTextureFormat() != format)
    {
        // Read before InitTexture so that a texture with mip maps still has them at its new size.
        const int flags = texture.HasMipMap() ? Texture2D::kMipmapMask : 0;
        if (!texture.InitTexture(width, height, format, flags, 1, 0))
            return false;
    }
    // The decoders compute row addresses from the image's own size, so a view that differs in any
    // way is refused rather than written through.
    return texture.GetWriteImageReference(&view, 0, 0) && view.GetWidth() == width && view.GetHeight() == height &&
           view.GetFormat() == format;
}

// ---- JPEG ----------------------------------------------------------------------------------------

struct JpegErrorManager
{
    // Has to stay the first member: libjpeg hands back a pointer to this part, and the handlers
    // cast it to the whole struct.
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool corrupt;
};

// libjpeg does not expect this handler to return. It prints the message, then jumps to the setjmp
// branch of the function that started the work, which destroys the codec and returns false.
extern "C" void quarn_jpeg_error_exit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Warnings of the decoder all mean damaged data (premature end, corrupt segments): the image is
// refused rather than shown half grey.
extern "C" void quarn_jpeg_emit_message(j_common_ptr info, int level)
{
    // Negative levels are warnings; zero and above are trace messages, dropped here.
    if (level < 0)
    {
        JpegErrorManager* errors = reinterpret_cast<JpegErrorManager*>(info->err);
        // Damaged data can raise a warning again and again, so just the first is printed.
        if (!errors->corrupt)
            (*info->err->output_message)(info);
        errors->corrupt = true;
    }
}

// Carries the output buffer and target array alongside libjpeg's own destination record, so the
// callbacks need no globals.
struct JpegDestination
{
    // First member for the same reason as in JpegErrorManager: info->dest is cast back to the
    // whole struct.
    jpeg_destination_mgr manager;
    JOCTET* buffer;
    size_t bufferSize;
    // Bytes left in the buffer when compression ends; set by term_destination and meaningful only
    // after it ran.
    size_t partialCount;
    dynamic_array<unsigned char>* output;
};

void EmptyBufferFunc(JpegDestination& destination, size_t count)
{
    AppendBytes(*destination.output, destination.buffer, count);
}

extern "C" void init_destination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = destination->bufferSize;
    destination->partialCount = 0;
}

// Called when the buffer is full, so the whole of it is appended whatever free_in_buffer says at
// that moment. The pointers are then rewound; returning TRUE tells libjpeg it may go on writing,
// where FALSE would suspend the compressor.
extern "C" boolean empty_output_buffer(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    EmptyBufferFunc(*destination, destination->bufferSize);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = destination->bufferSize;
    return TRUE;
}

// Runs inside jpeg_finish_compress and only records the remainder; WriteJpeg appends it. A
// 150000-byte JPEG is flushed twice in full (131070 bytes), leaving 46605 bytes free, so
// partialCount is 65535 - 46605 = 18930.
extern "C" void term_destination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->partialCount = destination->bufferSize - destination->manager.free_in_buffer;
}

// Writes the RGB24 image (bottom row first) as JPEG; false on a library error.
bool WriteJpeg(const ImageReference& rgb, dynamic_array<unsigned char>& out, int quality)
{
    jpeg_compress_struct info;
    JpegErrorManager errors;
    JpegDestination destination;
    std::memset(&destination, 0, sizeof(destination));
    destination.bufferSize = kJpegBufferSize;
    destination.output = &out;
    // Allocated before setjmp and not changed afterwards, so the error branch can rely on the
    // pointer when it frees it.
    destination.buffer = static_cast<JOCTET*>(std::malloc(kJpegBufferSize));
    if (destination.buffer == nullptr)
        return false;
    // The error manager must be in place before jpeg_create_compress, which can itself report an
    // error.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = quarn_jpeg_error_exit;
    errors.corrupt = false;
    // Reached a second time when a library call fails. Blocks already flushed stay in the array,
    // so after false its added contents are not a complete JPEG.
    if (setjmp(errors.jump))
    {
        jpeg_destroy_compress(&info);
        std::free(destination.buffer);
        return false;
    }
    jpeg_create_compress(&info);
    destination.manager.init_destination = init_destination;
    destination.manager.empty_output_buffer = empty_output_buffer;
    destination.manager.term_destination = term_destination;
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(rgb.GetWidth());
    info.image_height = JDIMENSION(rgb.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // FALSE does not hold the quantization tables to the baseline limit of 255, which matters at
    // very low qualities.
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    // JPEG stores the top row first, so rows go out from the highest index down: for height 3,
    // rows 2, 1, 0.
    for (int y = rgb.GetHeight() - 1; y >= 0; --y)
    {
        JSAMPROW row = rgb.GetImageData() + size_t(y) * size_t(rgb.GetRowBytes());
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Has to follow jpeg_finish_compress, which writes the last coded data and sets partialCount;
    // without this the end of the file would be lost.
    EmptyBufferFunc(destination, destination.partialCount);
    jpeg_destroy_compress(&info);
    std::free(destination.buffer);
    return true;
}

// ---- PNG -----------------------------------------------------------------------------------------

struct PngReadState
{
    // A cursor into the caller's bytes, which are not copied and must stay valid until decoding
    // ends.
    const unsigned char* next;
    size_t left;
};

extern "C" void PngReadFromMemoryFunc(png_structp png, png_bytep destination, png_size_t count)
{
    PngReadState* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // A short read would hand the library bytes that were never written.
    if (count > state->left)
        png_error(png, "Read past the end of the PNG data");
    std::memcpy(destination, state->next, count);
    state->next += count;
    state->left -= count;
}

// Warnings are swallowed and do not fail the load, unlike JPEG warnings, which mark the image
// corrupt.
extern "C" void PngReadWarningFunc(png_structp, png_const_charp) {}

extern "C" void PngWriteToMemoryFunc(png_structp png, png_bytep data, png_size_t count)
{
    AppendBytes(*static_cast<dynamic_array<unsigned char>*>(png_get_io_ptr(png)), data, count);
}

// Nothing is held back, so there is nothing to flush. It is still passed because libpng would
// otherwise install its default flush, which treats the io pointer as a FILE.
extern "C" void PngWriteFlushFunc(png_structp) {}

// Writes the RGB24 or RGBA32 image (bottom row first) as PNG; false on a library error.
bool WritePng(const ImageReference& image, dynamic_array<unsigned char>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // A null info skips setjmp and shares the cleanup, since the destroy call accepts a null info.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, PngWriteToMemoryFunc, PngWriteFlushFunc);
    // Level 1 favours speed over size; the pixels are stored without loss at any level.
    png_set_compression_level(png, 1);
    // Any format other than RGB24 is taken to be RGBA32, which ConvertImageToPNGBuffer ensures by
    // converting first.
    const int colorType = image.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetImageData() + size_t(y) * size_t(image.GetRowBytes()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
}

// W and R each expand to one RGB triple, giving 64 triples or 192 bytes. Rows are listed bottom
// first, so the picture stands upside down in the source.
const unsigned char kImageDecodePlaceholder[8 * 8 * 3] = {
#define W 255, 255, 255
#define R 255, 0, 0
    W, W, W, R, R, W, W, W, //
    W, W, W, R, R, W, W, W, //
    W, W, W, W, W, W, W, W, //
    W, W, W, R, R, W, W, W, //
    W, W, W, W, R, R, W, W, //
    W, R, R, W, W, R, R, W, //
    W, R, R, W, W, R, R, W, //
    W, W, R, R, R, R, W, W,
#undef W
#undef R
};

bool LoadJpegIntoTexture(Texture2D& texture, const unsigned char* data, size_t size)
{
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = quarn_jpeg_error_exit;
    errors.manager.emit_message = quarn_jpeg_emit_message;
    errors.corrupt = false;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Checked between the header and jpeg_start_decompress, so a refused image costs no decoding
    // buffers and leaves the texture as it was.
    if (errors.corrupt || info.image_width > JDIMENSION(kMaxDecodedSide) || info.image_height > JDIMENSION(kMaxDecodedSide))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    const int components = info.output_components;
    // One component is grey and three are RGB; four-component images, such as CMYK, are refused
    // because the row loop has no conversion for them.
    if ((components != 1 && components != 3) || width < 1 || height < 1)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Taken from libjpeg's image pool, so destroying the decompressor frees it on every path,
    // including after a longjmp.
    JSAMPARRAY scanline = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                    JDIMENSION(width * components), 1);
    ImageReference view;
    if (!GetDecodeTarget(texture, width, height, kTexFormatRGB24, view))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height)
    {
        // Read before jpeg_read_scanlines, which advances the counter; taken later, each row would
        // land one place off.
        const int n = int(info.output_scanline);
        if (jpeg_read_scanlines(&info, scanline, 1) != 1)
            break;
        // File rows come top first and go to the far end of the image: with height 4, scanline 0
        // fills row 3 and scanline 3 fills row 0.
        unsigned char* row = view.GetImageData() + size_t(height - 1 - n) * size_t(view.GetRowBytes());
        const unsigned char* in = scanline[0];
        for (int x = 0; x < width; ++x, row += 3, in += components)
        {
            // A grey sample is repeated in all three channels, so 90 becomes 90, 90, 90.
            row[0] = in[0];
            row[1] = components == 3 ? in[1] : in[0];
            row[2] = components == 3 ? in[2] : in[0];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Truncated data may still yield a full set of rows, as libjpeg fills in what is missing and
    // only warns. The flag turns that into a failure, though the texture has been written by then.
    return !errors.corrupt;
}

bool LoadPngIntoTexture(Texture2D& texture, const void* data, size_t size)
{
    // Just a test: the cursor set up below starts at byte 0 again, so libpng reads the signature
    // itself.
    if (data == nullptr || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngReadWarningFunc);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // Assigned after setjmp and read in the error branch, hence volatile; while it is still null,
    // free does nothing.
    png_bytep* volatile rows = nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(rows);
        return false;
    }
    PngReadState state = {static_cast<const unsigned char*>(data), size};
    png_set_read_fn(png, &state, PngReadFromMemoryFunc);
    // Makes png_read_info fail on a larger width or height, before the texture is touched.
    png_set_user_limits(png, kMaxDecodedSide, kMaxDecodedSide);
    png_read_info(png, info);

    // Taken before the transformations are set up, so these describe the file; the choices below
    // depend on that.
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // From here to png_read_update_info, every kind of PNG is steered to four 8-bit channels with
    // alpha first: 16-bit samples are cut to 8, packed ones spread to a byte each, and palette and
    // grey turned into RGB.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap_alpha(png);
    // Images with no alpha of their own get an opaque first byte: the pixel 10, 20, 30 is stored
    // as 255, 10, 20, 30. Those with alpha or a tRNS chunk have it moved to the front by the swap
    // above.
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency)
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double gamma = 0.0;
    // Gamma is adjusted only when the file carries a gAMA chunk; other images keep their sample
    // values.
    if (png_get_gAMA(png, info, &gamma) != 0)
        png_set_gamma(png, 2.0, gamma);
    png_set_interlace_handling(png);
    // Applies the requested transformations to info, so the row size read below is that of the
    // output. Transformations have to be requested before this call.
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    ImageReference view;
    // A row of exactly width * 4 bytes confirms that the transformations gave ARGB32, for example
    // 400 bytes for width 100. The height limit keeps the size of the row table from wrapping even
    // with 4-byte pointers.
    if (png_get_rowbytes(png, info) != size_t(width) * 4 || height >= (1u << 30) ||
        !GetDecodeTarget(texture, int(width), int(height), kTexFormatARGB32, view))
        png_error(png, "PNG image does not fit the texture");
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (rows == nullptr)
        png_error(png, "Out of memory");
    // The flip is done through the pointer table: file row 0 points at the last row in memory, so
    // libpng decodes straight into the texture, interlaced passes included.
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = view.GetImageData() + size_t(height - 1 - i) * size_t(view.GetRowBytes());
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its pixel data still fails, although its
    // rows are already in the texture.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    return true;
}

bool LoadMemoryBufferIntoTexture(Texture2D& texture, const unsigned char* data, size_t size, LoadImageCompression,
                                 bool markNonReadable)
{
    // PNG is tried only if JPEG fails. A decoder that fails late may leave its partial rows
    // behind, but the next decoder or the placeholder replaces them.
    bool loaded = LoadJpegIntoTexture(texture, data, size) || LoadPngIntoTexture(texture, data, size);
    if (!loaded)
    {
        // Shown in place of the image; the caller still learns that the data was not an image.
        if (texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, 0))
            std::memcpy(texture.GetRawImageData(), kImageDecodePlaceholder, sizeof(kImageDecodePlaceholder));
    }
    // Applies to the placeholder as well, and is set before UpdateImageData runs.
    if (markNonReadable)
    {
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    texture.UpdateImageData();
    return loaded;
}

bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<unsigned char>& buffer)
{
    const TextureFormat source = image.GetFormat();
    // Blue-first pixels are written in RGB order like every other three-byte format.
    const bool threeBytes = source == kTexFormatRGB24 || source == kTexFormatRGB565 || source == kTexFormatBGR24;
    // Formats counted as three-byte have no alpha to keep; all others, Alpha8 and ARGB32 among
    // them, go through RGBA32.
    Image converted(image.GetWidth(), image.GetHeight(), threeBytes ? kTexFormatRGB24 : kTexFormatRGBA32);
    if (!converted.IsValidImage())
        return false;
    converted.BlitImage(image, ImageReference::kBlitCopy);
    buffer.reserve(buffer.size() + 4096);
    return WritePng(converted, buffer) && !buffer.empty();
}

bool ConvertImageToJPGBuffer(const ImageReference& image, dynamic_array<unsigned char>& buffer, int quality)
{
    // JPEG has no alpha channel, so any alpha in the source is dropped here.
    Image converted(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
    if (!converted.IsValidImage())
        return false;
    converted.BlitImage(image, ImageReference::kBlitCopy);
    return WriteJpeg(converted, buffer, quality);
}

bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path)
{
    // The whole PNG is encoded in memory first, so a failed encoding never touches the file at
    // this path.
    dynamic_array<unsigned char> buffer(kMemDynamicArray);
    if (!ConvertImageToPNGBuffer(image, buffer))
        return false;
    return WriteBytesToFile(buffer.data(), int(buffer.size()), path);
}
