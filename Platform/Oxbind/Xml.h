// The System.Xml subset the scripts read documents with: XmlDocument.LoadXml builds a tree of
// elements, attributes and text over expat; GetElementsByTagName lists elements in document order;
// InnerText joins the text below a node. A document type declaration is refused (no DTD, hence no
// entities beyond the predefined ones and character references), and a failed load raises
// XmlException with the reader's message while the document keeps the nodes read before the fault.
#pragma once

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"

namespace System::Xml
{
OXBIND_EXCEPTION_CLASS(XmlException, SystemException)

class XmlNodeList;

class XmlNode : public Object
{
    OXBIND_CLASS(XmlNode, Object)
public:
    virtual Oxbind::Ref<String> get_Name();
    // The text of this node and of every node below it, in document order.
    virtual Oxbind::Ref<String> get_InnerText();
    Oxbind::Ref<XmlNode> get_ParentNode() { return _parentNode; }
    Oxbind::Ref<XmlNodeList> get_ChildNodes();

    // C++ only: the loader's way in.
    void AppendChildForLoad(Oxbind::Ref<XmlNode> child);
    Oxbind::Ref<Oxbind::List<XmlNode>> Children() const { return _childNodes; }

protected:
    Oxbind::Ref<XmlNode> _parentNode;
    Oxbind::Ref<Oxbind::List<XmlNode>> _childNodes = Oxbind::New<Oxbind::List<XmlNode>>();
};

class XmlNodeList final : public Object
{
    OXBIND_CLASS(XmlNodeList, Object)
public:
    explicit XmlNodeList(Oxbind::Ref<Oxbind::List<XmlNode>> nodes) : _nodes(nodes) {}
    int32_t get_Count() { return _nodes->get_Count(); }
    // Null outside [0, Count), as the class library's list answers.
    Oxbind::Ref<XmlNode> Item(int32_t index);

private:
    Oxbind::Ref<Oxbind::List<XmlNode>> _nodes;
};

class XmlAttribute final : public XmlNode
{
    OXBIND_CLASS(XmlAttribute, XmlNode)
public:
    XmlAttribute(Oxbind::Ref<String> name, Oxbind::Ref<String> value) : _name(name), _value(value) {}
    Oxbind::Ref<String> get_Name() override { return _name; }
    Oxbind::Ref<String> get_Value() { return _value; }
    Oxbind::Ref<String> get_InnerText() override { return _value; }

private:
    Oxbind::Ref<String> _name;
    Oxbind::Ref<String> _value;
};

class XmlText final : public XmlNode
{
    OXBIND_CLASS(XmlText, XmlNode)
public:
    explicit XmlText(Oxbind::Ref<String> value) : _value(value) {}
    Oxbind::Ref<String> get_Name() override;
    Oxbind::Ref<String> get_Value() { return _value; }
    Oxbind::Ref<String> get_InnerText() override { return _value; }

private:
    Oxbind::Ref<String> _value;
};

class XmlElement final : public XmlNode
{
    OXBIND_CLASS(XmlElement, XmlNode)
public:
    explicit XmlElement(Oxbind::Ref<String> name) : _name(name) {}
    Oxbind::Ref<String> get_Name() override { return _name; }
    // The attribute's value, or "" when the element has none of that name.
    Oxbind::Ref<String> GetAttribute(Oxbind::Ref<String> name);
    bool HasAttribute(Oxbind::Ref<String> name) { return GetAttributeNode(name) != nullptr; }
    // Null when the element has no attribute of that name.
    Oxbind::Ref<XmlAttribute> GetAttributeNode(Oxbind::Ref<String> name);

    void AddAttributeForLoad(Oxbind::Ref<XmlAttribute> attribute) { _attributes->Add(attribute); }

private:
    Oxbind::Ref<String> _name;
    Oxbind::Ref<Oxbind::List<XmlAttribute>> _attributes = Oxbind::New<Oxbind::List<XmlAttribute>>();
};

class XmlDocument final : public XmlNode
{
    OXBIND_CLASS(XmlDocument, XmlNode)
public:
    Oxbind::Ref<String> get_Name() override;
    // Replaces the content with the document in `xml`; XmlException when it is not well-formed or
    // declares a document type, ArgumentNullException for null.
    void LoadXml(Oxbind::Ref<String> xml);
    Oxbind::Ref<XmlElement> get_DocumentElement();
    // Every element of that name below the document, in document order.
    Oxbind::Ref<XmlNodeList> GetElementsByTagName(Oxbind::Ref<String> name);
};
} // namespace System::Xml
