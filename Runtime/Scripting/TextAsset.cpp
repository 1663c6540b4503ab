#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(TextAsset)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(TextAsset)

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

TextAsset::~TextAsset() {}

bool TextAsset::SetScript(const std::string& text, bool)
{
    m_Script = text;
    return true;
}

const std::string& TextAsset::GetScriptClassName() const
{
    static const std::string s_Empty;
    return s_Empty;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(TextAsset)
