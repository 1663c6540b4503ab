// QuarnEngine.WWWForm: form fields and files, and the request body and Content-Type they make:
// URL-encoded until the first binary field, multipart from then on.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Encoding.h"
#include "Platform/Oxbind/Hashtable.h"
#include "Platform/Oxbind/List.h"

namespace QuarnEngine
{
using Oxbind::Ref;

class WWWForm : public System::Object
{
    OXBIND_CLASS(WWWForm, System::Object)
public:
    // Draws the 40-character boundary from the engine's random generator.
    WWWForm();

    // A null value: the encoder's ArgumentNullException.
    void AddField(Ref<System::String> fieldName, Ref<System::String> value);
    void AddField(Ref<System::String> fieldName, Ref<System::String> value, Ref<System::Text::Encoding> e);
    void AddBinaryData(Ref<System::String> fieldName, Ref<Oxbind::Array<uint8_t>> contents);
    // Null file name: the field's name + ".png" or ".dat"; null type: "image/png" or
    // "application/octet-stream".
    void AddBinaryData(Ref<System::String> fieldName, Ref<Oxbind::Array<uint8_t>> contents, Ref<System::String> fileName,
                       Ref<System::String> mimeType);
    // {"Content-Type": ...}, a new table on every read.
    Ref<System::Collections::Hashtable> get_headers();
    // The body, built anew on every read. Multipart: a name or file name with CR, LF or a double
    // quote, or a type with CR or LF, is refused (ArgumentException) rather than written raw.
    Ref<Oxbind::Array<uint8_t>> get_data();

private:
    Ref<Oxbind::List<Oxbind::Array<uint8_t>>> formData;
    Ref<Oxbind::List<System::String>> fieldNames;
    Ref<Oxbind::List<System::String>> fileNames;
    Ref<Oxbind::List<System::String>> types;
    Ref<Oxbind::Array<uint8_t>> boundary;
    bool containsFiles = false;

    void DrawBoundary();
    // A boundary that occurs inside a part's bytes would end that part early: draw another.
    void KeepBoundaryOutOfParts();
};
} // namespace QuarnEngine
