#include "Scripts/QuarnEngine/WWWForm.h"

#include <string>
#include <string_view>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine/Random.h"
#include "Scripts/QuarnEngine/WWW.h"
#include "Scripts/QuarnEngine/WWWTranscoder.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::List;
using Oxbind::New;
using Oxbind::Ref;
using System::String;
using System::Collections::Hashtable;
using System::Text::Encoding;
using namespace Oxbind::Literals;

OXBIND_DEFINE_CLASS(QuarnEngine, WWWForm)

void QuarnEngine::WWWForm::Bind(ClassBuilder<WWWForm>& c)
{
    c.Field("formData", &WWWForm::formData, Access::Private);
    c.Field("fieldNames", &WWWForm::fieldNames, Access::Private);
    c.Field("fileNames", &WWWForm::fileNames, Access::Private);
    c.Field("types", &WWWForm::types, Access::Private);
    c.Field("boundary", &WWWForm::boundary, Access::Private);
    c.Field("containsFiles", &WWWForm::containsFiles, Access::Private);
    c.Method<void (WWWForm::*)(Ref<String>, Ref<String>)>("AddField", &WWWForm::AddField);
    c.Method<void (WWWForm::*)(Ref<String>, Ref<String>, Ref<Encoding>)>("AddField", &WWWForm::AddField);
    c.Method<void (WWWForm::*)(Ref<String>, Ref<Array<uint8_t>>)>("AddBinaryData", &WWWForm::AddBinaryData);
    c.Method<void (WWWForm::*)(Ref<String>, Ref<Array<uint8_t>>, Ref<String>, Ref<String>)>("AddBinaryData",
                                                                                            &WWWForm::AddBinaryData);
    c.Property("headers", &WWWForm::get_headers);
    c.Property("data", &WWWForm::get_data);
}

namespace
{
void Append(std::string& out, const Ref<Array<uint8_t>>& bytes)
{
    out.append(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->get_Length()));
}

std::string_view View(const Ref<Array<uint8_t>>& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->get_Length()));
}

Ref<Array<uint8_t>> Bytes(const std::string& text)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(text.size()));
    std::copy(text.begin(), text.end(), bytes->Data());
    return bytes;
}

// The name as a header word: itself when 7-bit clean without "=?", else a quoted-printable word.
Ref<String> HeaderWord(const Ref<String>& name)
{
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    if (QuarnEngine::WWWTranscoder::SevenBitClean(name, utf8) && name->IndexOf("=?"_s) < 0)
        return name;
    return "=?"_s + utf8->get_HeaderName() + "?Q?" + QuarnEngine::WWWTranscoder::QPEncode(name, utf8) + "?=";
}

void RefuseLineBreaks(const Ref<String>& text, bool quoted, const char* what)
{
    const std::u16string_view units = text->View();
    if (units.find_first_of(quoted ? u"\r\n\"" : u"\r\n") != std::u16string_view::npos)
        Oxbind::ThrowNew<System::ArgumentException>(
            (std::string("The form's ") + what + " contains a line break or a double quote: " + text->ToUTF8()).c_str(), what);
}
} // namespace

QuarnEngine::WWWForm::WWWForm()
{
    formData = New<List<Array<uint8_t>>>();
    fieldNames = New<List<String>>();
    fileNames = New<List<String>>();
    types = New<List<String>>();
    DrawBoundary();
    containsFiles = false;
}

void QuarnEngine::WWWForm::DrawBoundary()
{
    boundary = Array<uint8_t>::New(40);
    for (int32_t i = 0; i < 40; ++i)
    {
        int32_t c = Random::Range(48, 110);
        if (c >= 58)
            c += 7;
        if (c >= 91)
            c += 6;
        boundary->Data()[i] = static_cast<uint8_t>(c);
    }
}

void QuarnEngine::WWWForm::KeepBoundaryOutOfParts()
{
    for (bool inside = true; inside;)
    {
        inside = false;
        for (int32_t i = 0; i < formData->get_Count() && !inside; ++i)
            inside = View(formData->get_Item(i)).find(View(boundary)) != std::string_view::npos;
        if (inside)
            DrawBoundary();
    }
}

void QuarnEngine::WWWForm::AddField(Ref<String> fieldName, Ref<String> value)
{
    AddField(fieldName, value, Encoding::get_UTF8());
}

void QuarnEngine::WWWForm::AddField(Ref<String> fieldName, Ref<String> value, Ref<Encoding> e)
{
    fieldNames->Add(fieldName);
    fileNames->Add(nullptr);
    formData->Add(e->GetBytes(value));
    types->Add("text/plain; charset=\""_s + e->get_WebName() + "\"");
    KeepBoundaryOutOfParts();
}

void QuarnEngine::WWWForm::AddBinaryData(Ref<String> fieldName, Ref<Array<uint8_t>> contents)
{
    AddBinaryData(fieldName, contents, nullptr, nullptr);
}

void QuarnEngine::WWWForm::AddBinaryData(Ref<String> fieldName, Ref<Array<uint8_t>> contents, Ref<String> fileName,
                                         Ref<String> mimeType)
{
    containsFiles = true;
    static const uint8_t kPNG[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    bool png = contents->get_Length() > 8;
    for (int32_t i = 0; png && i < 8; ++i)
        png = contents->Data()[i] == kPNG[i];
    if (fileName == nullptr)
        fileName = fieldName + (png ? ".png" : ".dat");
    fieldNames->Add(fieldName);
    fileNames->Add(fileName);
    formData->Add(contents);
    types->Add(mimeType != nullptr ? mimeType : String::New(png ? "image/png" : "application/octet-stream"));
    KeepBoundaryOutOfParts();
}

Ref<Hashtable> QuarnEngine::WWWForm::get_headers()
{
    Ref<Hashtable> headers = New<Hashtable>();
    if (containsFiles)
        headers->Add("Content-Type"_s, "multipart/form-data; boundary=\""_s + Encoding::get_UTF8()->GetString(boundary) + "\"");
    else
        headers->Add("Content-Type"_s, "application/x-www-form-urlencoded"_s);
    return headers;
}

Ref<Array<uint8_t>> QuarnEngine::WWWForm::get_data()
{
    Ref<Encoding> ascii = WWW::get_DefaultEncoding();
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    std::string out;
    out.reserve(1024);
    if (!containsFiles)
    {
        Ref<Array<uint8_t>> ampersand = ascii->GetBytes("&"_s);
        Ref<Array<uint8_t>> equals = ascii->GetBytes("="_s);
        for (int32_t i = 0; i < formData->get_Count(); ++i)
        {
            if (i > 0)
                Append(out, ampersand);
            Append(out, WWWTranscoder::URLEncode(utf8->GetBytes(fieldNames->get_Item(i))));
            Append(out, equals);
            Append(out, WWWTranscoder::URLEncode(formData->get_Item(i)));
        }
        return Bytes(out);
    }
    Ref<Array<uint8_t>> dashes = ascii->GetBytes("--"_s);
    Ref<Array<uint8_t>> crlf = ascii->GetBytes("\r\n"_s);
    Ref<Array<uint8_t>> type = ascii->GetBytes("Content-Type: "_s);
    Ref<Array<uint8_t>> disposition = ascii->GetBytes("Content-disposition: form-data; name=\""_s);
    Ref<Array<uint8_t>> quote = ascii->GetBytes("\""_s);
    Ref<Array<uint8_t>> filename = ascii->GetBytes("; filename=\""_s);
    for (int32_t i = 0; i < formData->get_Count(); ++i)
    {
        Ref<String> name = fieldNames->get_Item(i);
        Ref<String> file = fileNames->get_Item(i);
        RefuseLineBreaks(name, true, "field name");
        if (file != nullptr)
            RefuseLineBreaks(file, true, "file name");
        RefuseLineBreaks(types->get_Item(i), false, "content type");
        Append(out, crlf);
        Append(out, dashes);
        Append(out, boundary);
        Append(out, crlf);
        Append(out, type);
        Append(out, utf8->GetBytes(types->get_Item(i)));
        Append(out, crlf);
        Append(out, disposition);
        Append(out, utf8->GetBytes(HeaderWord(name)));
        Append(out, quote);
        if (file != nullptr)
        {
            Append(out, filename);
            Append(out, utf8->GetBytes(HeaderWord(file)));
            Append(out, quote);
        }
        Append(out, crlf);
        Append(out, crlf);
        Append(out, formData->get_Item(i));
    }
    Append(out, crlf);
    Append(out, dashes);
    Append(out, boundary);
    Append(out, dashes);
    Append(out, crlf);
    return Bytes(out);
}
