/*
 * Describes a dynamic font as a scene resource: a path plus a callback that creates the objects
 * when the scene's data is written. The callback reads the font file, takes its metrics, then
 * makes the glyph texture, the optional shader and material, and last the font that points to
 * them. Each object is added to the same file of the writer, and the font is returned as the
 * resource's object.
 */
#include "Tests/Support/DynamicFontResource.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/BuiltinFont.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

SceneResource DejaVuDynamicFont(const DynamicFontResource& settings)
{
    // The settings are captured by value because the callback outlives this call. Their strings
    // are plain pointers, so the text behind them must live until the callback has run.
    return {settings.path, [settings](SerializedFileWriter& writer, int file) -> Object& {
                std::ifstream stream(kBuiltinFontFile, std::ios::binary);
                // A file that cannot be opened gives an empty vector here, not an error; the
                // metrics check below has to catch it.
                const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
                float ascent = 0.0F, lineSpacing = 0.0F;
                // The builder runs in a child process: its end is what the fixture sees.
                if (!ReadFontMetrics(bytes, settings.fontSize, ascent, lineSpacing))
                {
                    std::fprintf(stderr, "the font file %s has no readable face\n", kBuiltinFontFile);
                    std::abort();
                }

                Texture2D& texture = NewBuilderObject<Texture2D>(ClassID_Texture2D, settings.textureName);
                texture.InitTexture(1, 1, kTexFormatAlpha8, 0, 1);
                // Alpha8 holds one byte per texel, so this single write sets the whole 1 x 1
                // image.
                texture.GetRawImageData()[0] = 0;
                writer.AddObject(file, texture);
                Font& font = NewBuilderObject<Font>(ClassID_Font, settings.name);
                font.SetConvertCase(Font::kDynamicConvertCase);
                font.SetFontSize(settings.fontSize);
                font.SetAscent(ascent);
                font.SetLineSpacing(lineSpacing);
                font.GetFontNames().push_back(QuarnStr("DejaVu Sans"));
                // The font carries the whole file, the same bytes the metrics were read from, so
                // ascent and line spacing match the embedded face.
                font.GetFontData().assign(bytes.begin(), bytes.end());
                font.SetTexture(&texture);
                if (settings.material)
                {
                    Shader& shader = NewBuilderObject<Shader>(ClassID_Shader, "GUI/Text Shader");
                    shader.SetScriptDontDirty(GetBuiltinShaderText("Font.shader"));
                    writer.AddObject(file, shader);
                    Quarn::Material& material = NewBuilderObject<Quarn::Material>(ClassID_Material, "Font Material");
                    material.SetShader(&shader);
                    Lumaform::FastPropertyName mainTex;
                    mainTex.Init("_MainTex");
                    // Texture and font must share this one texture object: glyphs drawn into the
                    // font's texture are then what the material samples.
                    material.GetWritableSavedProperties().m_TexEnvs[mainTex].m_Texture = PPtr<Texture>(&texture);
                    writer.AddObject(file, material);
                    font.SetMaterial(&material);
                }
                writer.AddObject(file, font);
                return font;
            }};
}
