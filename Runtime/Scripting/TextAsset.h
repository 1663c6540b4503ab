#pragma once

// A text or an arbitrary byte string loaded from the asset files ("m_Script"), with the path it was
// made from ("m_PathName", kept, not interpreted). Base of the script asset and the shader.

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"

class TextAsset : public NamedObject
{
    REGISTER_DERIVED_CLASS(TextAsset, NamedObject)

    TextAsset(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Stores the text and answers true; the flag is for subclasses.
    virtual bool SetScript(const std::string& text, bool actualAsset);
    virtual bool SetScript(const std::string& text) { return SetScript(text, false); }
    // Empty here; subclasses name their class.
    virtual const std::string& GetScriptClassName() const;

    void SetScriptDontDirty(const std::string& text) { m_Script = text; }
    // The bytes, NULs included.
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

protected:
    ~TextAsset() override;

    std::string m_PathName;
    std::string m_Script;
};

void RegisterClass_TextAsset();
