/*
 * Builds the built-in font as three serialized records, texture, material and font, and reads a
 * font file's metrics with FreeType. AddBuiltinFont loads the file first, then stores the records
 * in that order. References between them are written into the finished bytes: a marker id is
 * searched for and replaced, or an empty reference at a computed offset is overwritten. Each of
 * these edits works on the last record of the layout, so it has to come before the next record is
 * stored.
 */
#include "Tools/DataBuilder/BuiltinFont.h"

#include <cstring>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontFileCheck.h"
#include "Runtime/Filters/Misc/FreeTypeMemory.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/LightResources.h"

namespace
{
// These local ids are how the records refer to each other. No record is stored here under the
// shader's id; the material only points at it.
const int kMaterialPathID = 10100;
const int kShaderPathID = 10101;
const int kFontPathID = 10102;
const int kTexturePathID = 10103;
// Instance ids no object of the builder has, written in place of references this file's writer
// cannot remap, then replaced by local references.
const int kTextureMarker = 0x7F5A0103;
// The texture marker goes into the material's _MainTex and this one into the font's material, so
// each record is searched for a single marker.
const int kMaterialMarker = 0x7F5A0100;

// The font's material: "Font.shader" with the glyph texture as its main texture.
bool AddFontMaterial(SerializedFileLayout& layout)
{
    const char kName[] = "Font Material";
    Quarn::Material* material =
        static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
    material->Reset();
    material->SetName(kName);
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    material->GetWritableSavedProperties().m_TexEnvs[mainTex].m_Texture = PPtr<Texture>(kTextureMarker);
    StoreBuiltinResource(layout, *material, kMaterialPathID, ClassID_Material);
    dynamic_array<uint8_t>& data = layout.objects.back().data;
    // The shader reference follows the name; a material made from code has none.
    const size_t offset = (4 + sizeof(kName) - 1 + 3) / 4 * 4;
    // The name takes 4 bytes of length and 13 characters, 17 in all, padded to 20, so the shader
    // reference starts at byte 20. It is two 32-bit integers, both zero while nothing is
    // referenced.
    const int32_t none[2] = {0, 0};
    const int32_t shader[2] = {0, kShaderPathID};
    // The record must be long enough and still hold the empty reference at this place. If the
    // serialized order changes, this returns false instead of overwriting another field.
    if (data.size() < offset + sizeof(shader) || std::memcmp(data.data() + offset, none, sizeof(none)) != 0)
        return false;
    std::memcpy(data.data() + offset, shader, sizeof(shader));
    return PointMarkerAtLocalObject(data, kTextureMarker, kTexturePathID) != 0;
}
// Used both to scale the metrics and as the font's stored size, which keeps the two in step.
const int kFontSize = 16;

} // namespace

// Scales design units to the wanted size: with 2048 units per em, an ascender of 1536 at size 16
// becomes 12. The outputs are written only when the result is true.
bool ReadFontMetrics(const std::vector<char>& bytes, int fontSize, float& ascent, float& lineSpacing)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool read = false;
    const FT_Byte* data = reinterpret_cast<const FT_Byte*>(bytes.data());
    // The table check runs first, and FreeType opens the data only if it passes. FreeType reads
    // the memory in place, so the bytes must outlive the face.
    if (FontTablesWithinData(data, bytes.size(), 0) && FT_New_Memory_Face(library, data, FT_Long(bytes.size()), 0, &face) == 0)
    {
        // A face without scalable outlines can have zero units per em, which would make the
        // divisions below meaningless.
        if (face->units_per_EM != 0)
        {
            ascent = float(face->ascender) * float(fontSize) / float(face->units_per_EM);
            lineSpacing = float(face->height) * float(fontSize) / float(face->units_per_EM);
            read = true;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return read;
}

bool ReadFontFile(const char* path, int fontSize, std::vector<char>& bytes, float& ascent, float& lineSpacing)
{
    bytes.clear();
    const int size = GetFileLength(path);
    if (size > 0)
    {
        bytes.resize(size_t(size));
        // An emptied vector marks the failed read, so it meets the same error as a missing or
        // empty file.
        if (!ReadFromFile(path, bytes.data(), 0, size))
            bytes.clear();
    }
    if (bytes.empty() || !ReadFontMetrics(bytes, fontSize, ascent, lineSpacing))
    {
        ErrorString(Format("Could not read the font file '%s'", path));
        return false;
    }
    return true;
}

bool AddBuiltinFont(SerializedFileLayout& layout)
{
    std::vector<char> bytes;
    float ascent = 0.0F, lineSpacing = 0.0F;
    // Comes before anything is stored, so an unreadable font file leaves the layout unchanged.
    if (!ReadFontFile(kBuiltinFontFile, kFontSize, bytes, ascent, lineSpacing))
        return false;

    // The glyph texture: the font sizes and fills it when it loads.
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
    texture->Reset();
    texture->SetName("Font Texture");
    texture->InitTexture(1, 1, kTexFormatAlpha8, 0, 1);
    // One Alpha8 pixel is one byte, so this sets the whole image.
    texture->GetRawImageData()[0] = 0;
    StoreBuiltinResource(layout, *texture, kTexturePathID, ClassID_Texture2D);
    if (!AddFontMaterial(layout))
        return false;

    Font* font = static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    font->Reset();
    const char kName[] = "Arial";
    font->SetName(kName);
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontSize(kFontSize);
    font->SetAscent(ascent);
    font->SetLineSpacing(lineSpacing);
    font->GetFontNames().push_back(QuarnStr("DejaVu Sans"));
    font->GetFontData().assign(bytes.begin(), bytes.end());
    font->SetMaterial(PPtr<Quarn::Material>(kMaterialMarker));
    StoreBuiltinResource(layout, *font, kFontPathID, ClassID_Font);
    // The texture reference follows the name, six ints, the material and the empty table; this
    // file's writer has no remapping for it, so it is set to the texture's local id here.
    dynamic_array<uint8_t>& data = layout.objects.back().data;
    // The name takes 4 + 5 = 9 bytes, padded to 12; with 24 for the six ints, 8 for the material
    // and 4 for the empty table's count, the reference starts at byte 48. A serialized field added
    // before it, or a different name length, moves this place.
    const size_t offset = (4 + sizeof(kName) - 1 + 3) / 4 * 4 + 6 * 4 + 8 + 4;
    const int32_t none[2] = {0, 0};
    const int32_t reference[2] = {0, kTexturePathID};
    // As in AddFontMaterial, only an empty reference is overwritten; here the record needs at
    // least 56 bytes.
    if (data.size() < offset + sizeof(reference) || std::memcmp(data.data() + offset, none, sizeof(none)) != 0)
        return false;
    std::memcpy(data.data() + offset, reference, sizeof(reference));
    return PointMarkerAtLocalObject(data, kMaterialMarker, kMaterialPathID) != 0;
}
