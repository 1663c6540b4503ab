#include "Tools/DataBuilder/BuiltinShaders.h"

#include <cstring>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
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
} // namespace

const char* GetBuiltinShaderText(const char* resourceName)
{
    if (std::strcmp(resourceName, "Internal-ErrorShader.shader") == 0)
        return kErrorShader;
    if (std::strcmp(resourceName, "Internal-Clear.shader") == 0)
        return kClearShader;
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
