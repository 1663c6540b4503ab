#include "Tools/DataBuilder/BuiltinShaders.h"

#include <cstring>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Drawn for anything that cannot run: one unlit pass in a colour no real material uses.
const char kErrorShader[] = R"shader(Shader "Hidden/Internal-ErrorShader" {
    SubShader {
        Pass {
            Fog { Mode Off }
            Lighting Off
            ZWrite On
            Cull Back
            Color (1, 0, 1, 1)
        }
    }
}
)shader";

// Clears by drawing a quad in the vertex colour. Pass index bits: 1 colour, 2 depth, 4 stencil.
const char kClearShader[] = R"shader(Shader "Hidden/Internal-Clear" {
    SubShader {
        Tags { "Queue"="Overlay" }
        Pass {
            Name "NOTHING"
            ZTest Always ZWrite Off Cull Off Fog { Mode Off } Lighting Off
            ColorMask 0
        }
        Pass {
            Name "COLOR"
            ZTest Always ZWrite Off Cull Off Fog { Mode Off } Lighting Off
            BindChannels { Bind "vertex", vertex Bind "color", color }
        }
        Pass {
            Name "DEPTH"
            ZTest Always ZWrite On Cull Off Fog { Mode Off } Lighting Off
            ColorMask 0
        }
        Pass {
            Name "COLORDEPTH"
            ZTest Always ZWrite On Cull Off Fog { Mode Off } Lighting Off
            BindChannels { Bind "vertex", vertex Bind "color", color }
        }
        Pass {
            Name "STENCIL"
            ZTest Always ZWrite Off Cull Off Fog { Mode Off } Lighting Off
            ColorMask 0
            Stencil { Ref 0 Comp Always Pass Replace }
        }
        Pass {
            Name "COLORSTENCIL"
            ZTest Always ZWrite Off Cull Off Fog { Mode Off } Lighting Off
            BindChannels { Bind "vertex", vertex Bind "color", color }
            Stencil { Ref 0 Comp Always Pass Replace }
        }
        Pass {
            Name "DEPTHSTENCIL"
            ZTest Always ZWrite On Cull Off Fog { Mode Off } Lighting Off
            ColorMask 0
            Stencil { Ref 0 Comp Always Pass Replace }
        }
        Pass {
            Name "COLORDEPTHSTENCIL"
            ZTest Always ZWrite On Cull Off Fog { Mode Off } Lighting Off
            BindChannels { Bind "vertex", vertex Bind "color", color }
            Stencil { Ref 0 Comp Always Pass Replace }
        }
    }
}
)shader";
// Sprites: the texture tinted by the vertex colour, blended over what is behind them (premultiplied).
const char kSpritesDefaultShader[] = R"shader(Shader "Sprites/Default" {
    Properties {
        _MainTex ("Sprite Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
        Pass {
            Cull Off Lighting Off ZWrite Off Fog { Mode Off }
            Blend One OneMinusSrcAlpha
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine texture * primary }
        }
    }
}
)shader";

// The stored material: its name, then its shader reference, which this file's writer has no
// remapping for; it is set to the shader's local id in this file.
bool PointMaterialAtLocalShader(dynamic_array<uint8_t>& data, size_t nameLength, int32_t shaderPathID)
{
    const size_t offset = (4 + nameLength + 3) / 4 * 4;
    const int32_t reference[2] = {0, shaderPathID};
    const int32_t none[2] = {0, 0};
    // A material made from code refers to no shader yet: that reference is what is replaced.
    if (data.size() < offset + sizeof(reference) || std::memcmp(data.data() + offset, none, sizeof(none)) != 0)
        return false;
    std::memcpy(data.data() + offset, reference, sizeof(reference));
    return true;
}
} // namespace

const char* GetBuiltinShaderText(const char* resourceName)
{
    if (std::strcmp(resourceName, "Internal-ErrorShader.shader") == 0)
        return kErrorShader;
    if (std::strcmp(resourceName, "Internal-Clear.shader") == 0)
        return kClearShader;
    if (std::strcmp(resourceName, "Sprites-Default.shader") == 0)
        return kSpritesDefaultShader;
    return nullptr;
}

bool WriteBuiltinResources(const std::string& folder)
{
    // Local file ids of the built-in resource list, ascending.
    const struct
    {
        int localFileID;
        const char* resourceName;
        const char* objectName;
    } shaders[] = {
        {17, "Internal-ErrorShader.shader", "Internal-ErrorShader"},
        {68, "Internal-Clear.shader", "Internal-Clear"},
        {10753, "Sprites-Default.shader", "Sprites/Default"},
    };
    SerializedFileLayout layout;
    for (const auto& entry : shaders)
    {
        // Made from code and written unparsed: the player parses the text when it loads it.
        Shader* shader =
            static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader->SetName(entry.objectName);
        shader->SetScriptDontDirty(GetBuiltinShaderText(entry.resourceName));
        SerializedFileLayout::StoredObject stored;
        stored.pathID = entry.localFileID;
        stored.classID = stored.typeID = ClassID_Shader;
        WriteObjectToVector(*shader, &stored.data);
        layout.objects.push_back(std::move(stored));
        LockObjectCreation();
        delete_object_internal(shader);
        UnlockObjectCreation();
    }
    // The sprites' default material, on the sprite shader above.
    {
        const char kMaterialName[] = "Sprites-Default";
        Quarn::Material* material =
            static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
        material->Reset();
        material->SetName(kMaterialName);
        SerializedFileLayout::StoredObject stored;
        stored.pathID = 10754;
        stored.classID = stored.typeID = ClassID_Material;
        WriteObjectToVector(*material, &stored.data);
        LockObjectCreation();
        delete_object_internal(material);
        UnlockObjectCreation();
        if (!PointMaterialAtLocalShader(stored.data, sizeof(kMaterialName) - 1, 10753))
            return false;
        layout.objects.push_back(std::move(stored));
    }
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(layout, image);
    const std::string path = AppendPathName(folder, kBuiltinResourcesFileName);
    if (!CreateDirectoryRecursive(folder) || !WriteBytesToFile(image.data(), int(image.size()), path))
    {
        ErrorString(Format("Could not write serialized file '%s'", path.c_str()));
        return false;
    }
    return true;
}
