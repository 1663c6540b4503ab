/*
 * Answers font queries by forwarding them to the engine's internal calls with the object itself as
 * first argument, so material, size and glyph data are read from the engine and not cached here.
 * The state kept on this side is the rebuild callback: the property stores one delegate, and
 * InvokeTextureRebuilt_Internal runs it when the engine reports a rebuild. The Bind functions
 * publish the members by name, with the nested delegate and CharacterInfo as types of their own.
 */
#include "Scripts/QuarnEngine/Font.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Renderer.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::CharacterInfo;
using QuarnEngine::Font;
using QuarnEngine::Material;
namespace ICalls = QuarnEngine::ICalls;

Ref<Material> Font::get_material()
{
    return Ref<Material>::FromObject(static_cast<System::Object*>(ICalls::Font_get_material(this)));
}

bool Font::HasCharacter(char16_t c)
{
    return ICalls::Font_HasCharacter(this, c);
}

bool Font::get_dynamic()
{
    return ICalls::Font_get_dynamic(this);
}

int32_t Font::get_fontSize()
{
    return ICalls::Font_get_fontSize(this);
}

void Font::InvokeTextureRebuilt_Internal()
{
    // The null test and the call use this local, so both see the same delegate even if a handler
    // assigns textureRebuildCallback while it runs.
    Ref<FontTextureRebuildCallback> callback = m_FontTextureRebuildCallback;
    if (callback != nullptr)
        callback->Invoke();
}

OXBIND_DEFINE_CLASS(QuarnEngine::Font, FontTextureRebuildCallback)
void Font::FontTextureRebuildCallback::Bind(ClassBuilder<FontTextureRebuildCallback>& c)
{
    c.Sealed();
    c.DelegateInvoke<void>();
    c.Method("BeginInvoke", &FontTextureRebuildCallback::BeginInvoke);
    c.Method("EndInvoke", &FontTextureRebuildCallback::EndInvoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Font)
void Font::Bind(ClassBuilder<Font>& c)
{
    // Left out of serialization, so a callback has to be assigned again at run time after a load.
    c.Field("m_FontTextureRebuildCallback", &Font::m_FontTextureRebuildCallback, Access::Private).NotSerialized();
    c.Property("material", &Font::get_material).AccessorAttribute<WrapperlessIcall>();
    c.Method("HasCharacter", &Font::HasCharacter).Attribute<WrapperlessIcall>();
    c.Property("dynamic", &Font::get_dynamic).AccessorAttribute<WrapperlessIcall>();
    c.Property("fontSize", &Font::get_fontSize).AccessorAttribute<WrapperlessIcall>();
    // Carries no WrapperlessIcall, unlike the properties above, because its accessors read and
    // write the field and make no internal call.
    c.Property("textureRebuildCallback", &Font::get_textureRebuildCallback, &Font::set_textureRebuildCallback);
    c.Method("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal, Access::Private);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, CharacterInfo)
void CharacterInfo::Bind(ClassBuilder<CharacterInfo>& c)
{
    c.Field("index", &CharacterInfo::index);
    c.Field("uv", &CharacterInfo::uv);
    c.Field("vert", &CharacterInfo::vert);
    c.Field("width", &CharacterInfo::width);
    c.Field("size", &CharacterInfo::size);
    c.Field("style", &CharacterInfo::style);
    c.Field("flipped", &CharacterInfo::flipped);
}
