/*
 * Builds a tree of XML nodes from a string with expat and answers queries on it. LoadXml runs the
 * parser, whose callbacks share a Loader: OnStart descends into a new element, OnEnd climbs back
 * to its parent, and OnText gathers characters until the next tag flushes them into a text node.
 * Faults are raised as XmlException only after the parser has been freed. Text and tag-name
 * queries walk the finished tree through WalkBelow.
 */
#include "Platform/Oxbind/Xml.h"

#include <expat.h>
#include <new>
#include <string>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"

using namespace Oxbind;
using System::String;
using namespace System::Xml;

OXBIND_EXCEPTION_DEFINITION(System::Xml, XmlException, "An XML error has occurred.")
OXBIND_DEFINE_CLASS(System::Xml, XmlNode)
OXBIND_DEFINE_CLASS(System::Xml, XmlNodeList)
OXBIND_DEFINE_CLASS(System::Xml, XmlAttribute)
OXBIND_DEFINE_CLASS(System::Xml, XmlText)
OXBIND_DEFINE_CLASS(System::Xml, XmlElement)
OXBIND_DEFINE_CLASS(System::Xml, XmlDocument)

void XmlNode::Bind(ClassBuilder<XmlNode>& c)
{
    c.Abstract();
    c.Field("_parentNode", &XmlNode::_parentNode, Access::Private);
    c.Field("_childNodes", &XmlNode::_childNodes, Access::Private);
    c.Property("Name", &XmlNode::get_Name);
    c.Property("InnerText", &XmlNode::get_InnerText);
    c.Property("ParentNode", &XmlNode::get_ParentNode);
    c.Property("ChildNodes", &XmlNode::get_ChildNodes);
}

void XmlNodeList::Bind(ClassBuilder<XmlNodeList>& c)
{
    c.Field("_nodes", &XmlNodeList::_nodes, Access::Private);
    c.Property("Count", &XmlNodeList::get_Count);
    c.Method("Item", &XmlNodeList::Item);
}

void XmlAttribute::Bind(ClassBuilder<XmlAttribute>& c)
{
    c.Field("_name", &XmlAttribute::_name, Access::Private);
    c.Field("_value", &XmlAttribute::_value, Access::Private);
    c.Property("Value", &XmlAttribute::get_Value);
}

void XmlText::Bind(ClassBuilder<XmlText>& c)
{
    c.Field("_value", &XmlText::_value, Access::Private);
    c.Property("Value", &XmlText::get_Value);
}

void XmlElement::Bind(ClassBuilder<XmlElement>& c)
{
    c.Field("_name", &XmlElement::_name, Access::Private);
    c.Field("_attributes", &XmlElement::_attributes, Access::Private);
    c.Method("GetAttribute", &XmlElement::GetAttribute);
    c.Method("HasAttribute", &XmlElement::HasAttribute);
    c.Method("GetAttributeNode", &XmlElement::GetAttributeNode);
}

void XmlDocument::Bind(ClassBuilder<XmlDocument>& c)
{
    c.Method("LoadXml", &XmlDocument::LoadXml);
    c.Property("DocumentElement", &XmlDocument::get_DocumentElement);
    c.Method("GetElementsByTagName", &XmlDocument::GetElementsByTagName);
}

Ref<String> XmlNode::get_Name()
{
    // The fallback for node kinds without a name; XmlText and XmlDocument answer with fixed names
    // instead.
    return String::get_Empty();
}

Ref<XmlNodeList> XmlNode::get_ChildNodes()
{
    // Each call makes a new XmlNodeList, so two results are not the same object.
    return New<XmlNodeList>(_childNodes);
}

// Sets both directions of the link together. OnEnd depends on the parent link to find its way back
// up.
void XmlNode::AppendChildForLoad(Ref<XmlNode> child)
{
    child->_parentNode = this;
    _childNodes->Add(child);
}

namespace
{
// Walks the nodes below `root` in document order without recursion: documents may nest deeply.
template <class F>
void WalkBelow(Ref<XmlNode> root, F visit)
{
    // One entry per open depth: the child list being read and the index of the next child to
    // visit. `nodes` is a plain pointer, so `visit` must not change the tree.
    struct Level
    {
        List<XmlNode>* nodes;
        int32_t next;
    };
    // The walk starts with the children, so `root` itself is never visited.
    std::vector<Level> stack{{root->Children().Get(), 0}};
    while (!stack.empty())
    {
        Level& level = stack.back();
        if (level.next >= level.nodes->get_Count())
        {
            stack.pop_back();
            continue;
        }
        // `next` moves on before the descent, so the walk resumes at the following sibling once
        // the deeper level is popped. For <a>x<b>y</b>z</a> the order below `a` is x, b, y, z.
        Ref<XmlNode> node = (*level.nodes)[level.next++];
        visit(node);
        // push_back may move the stack's storage, which leaves `level` dangling; it must not be
        // used after this.
        if (node->Children()->get_Count() > 0)
            stack.push_back({node->Children().Get(), 0});
    }
}
} // namespace

Ref<String> XmlNode::get_InnerText()
{
    // Joins the text nodes at every depth in document order, so <a>x<b>y</b>z</a> gives "xyz" for
    // `a`.
    std::u16string text;
    WalkBelow(this, [&](const Ref<XmlNode>& node) {
        if (Ref<XmlText> part = As<XmlText>(node); part != nullptr)
            text += part->get_Value()->View();
    });
    return String::NewUtf16(text);
}

Ref<XmlNode> XmlNodeList::Item(int32_t index)
{
    // An index outside the list gives null instead of raising.
    return index >= 0 && index < _nodes->get_Count() ? (*_nodes)[index] : nullptr;
}

Ref<String> XmlText::get_Name()
{
    return String::New("#text");
}

Ref<XmlAttribute> XmlElement::GetAttributeNode(Ref<String> name)
{
    for (int32_t i = 0; i < _attributes->get_Count(); ++i)
    {
        Ref<XmlAttribute> attribute = (*_attributes)[i];
        if (String::Equals(attribute->get_Name(), name))
            return attribute;
    }
    return nullptr;
}

Ref<String> XmlElement::GetAttribute(Ref<String> name)
{
    Ref<XmlAttribute> attribute = GetAttributeNode(name);
    // A missing attribute and one with an empty value both give the empty string; GetAttributeNode
    // tells them apart, as it returns null for the missing one.
    return attribute == nullptr ? String::get_Empty() : attribute->get_Value();
}

Ref<String> XmlDocument::get_Name()
{
    return String::New("#document");
}

Ref<XmlElement> XmlDocument::get_DocumentElement()
{
    // Takes the first child that is an element; null before anything has been loaded.
    for (int32_t i = 0; i < _childNodes->get_Count(); ++i)
        if (Ref<XmlElement> element = As<XmlElement>((*_childNodes)[i]); element != nullptr)
            return element;
    return nullptr;
}

Ref<XmlNodeList> XmlDocument::GetElementsByTagName(Ref<String> name)
{
    // Matches go into a fresh list in document order, so the result is a snapshot that a later
    // LoadXml does not alter.
    Ref<List<XmlNode>> found = New<List<XmlNode>>();
    WalkBelow(this, [&](const Ref<XmlNode>& node) {
        if (Is<XmlElement>(node) && String::Equals(node->get_Name(), name))
            found->Add(node);
    });
    return New<XmlNodeList>(found);
}

namespace
{
// The loader's state while expat reads. Nothing here throws into expat: a fault stops the parser and
// is raised once XML_Parse has returned.
struct Loader
{
    XML_Parser parser = nullptr;
    // The node that receives new children: the document at first, then the innermost open element.
    Ref<XmlNode> current;
    // Expat may report one run of text in several calls, as around the entity in "a&amp;b". The
    // pieces are gathered here as UTF-8 so that they become a single node.
    std::string text;
    // Tells a stop requested by OnDoctype from an error found by expat.
    bool doctype = false;

    void FlushText()
    {
        // Adjacent tags such as <a><b> must not leave an empty text node between them.
        if (text.empty())
            return;
        current->AppendChildForLoad(New<XmlText>(String::New(text)));
        text.clear();
    }
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    Loader& loader = *static_cast<Loader*>(data);
    // Text read so far belongs to the parent and comes before this element, so it is flushed while
    // `current` is still the parent.
    loader.FlushText();
    Ref<XmlElement> element = New<XmlElement>(String::New(name));
    // Expat passes names and values alternately and ends the array with a null name.
    for (const XML_Char** a = attributes; a[0] != nullptr; a += 2)
        element->AddAttributeForLoad(New<XmlAttribute>(String::New(a[0]), String::New(a[1])));
    loader.current->AppendChildForLoad(element);
    loader.current = element;
}

void XMLCALL OnEnd(void* data, const XML_Char*)
{
    Loader& loader = *static_cast<Loader*>(data);
    // The last text goes into the closing element, so the flush precedes the climb. After the
    // root's end tag `current` is the document again.
    loader.FlushText();
    loader.current = loader.current->get_ParentNode();
}

void XMLCALL OnText(void* data, const XML_Char* s, int length)
{
    // Text outside the root element is white space (anything else is an error expat reports).
    Loader& loader = *static_cast<Loader*>(data);
    if (!Is<XmlDocument>(loader.current))
        loader.text.append(s, static_cast<size_t>(length));
}

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    Loader& loader = *static_cast<Loader*>(data);
    loader.doctype = true;
    // XML_FALSE makes the stop final rather than a pause, so XML_Parse reports an error and
    // LoadXml enters its failure branch.
    XML_StopParser(loader.parser, XML_FALSE);
}
} // namespace

void XmlDocument::LoadXml(Ref<String> xml)
{
    if (xml == nullptr)
        ThrowNew<ArgumentNullException>("xml");
    // Comes before parsing, so the former content is gone even when the new text turns out to be
    // malformed. A null argument leaves it in place.
    _childNodes->Clear();
    const std::string bytes = xml->ToUTF8();
    // The text is already decoded: its own encoding declaration does not apply.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (parser == nullptr)
        throw std::bad_alloc();
    Loader loader;
    loader.parser = parser;
    // Top-level nodes are attached to the document itself.
    loader.current = this;
    XML_SetUserData(parser, &loader);
    XML_SetElementHandler(parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser, &OnText);
    XML_SetStartDoctypeDeclHandler(parser, &OnDoctype);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // XML_TRUE marks this as the last piece of input, so a document that breaks off, such as
    // "<a>", is an error.
    const XML_Status status = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    std::string message;
    if (status != XML_STATUS_OK)
    {
        message = loader.doctype ? std::string("DTD is prohibited in this XML document.")
                                 : std::string(XML_ErrorString(XML_GetErrorCode(parser)));
        message += " Line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", position " +
                   std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ".";
    }
    // OnEnd has already flushed a complete document, so this adds a node only when parsing stopped
    // with text pending in an open element.
    loader.FlushText();
    // Freed before the raise below, since the exception would otherwise skip it and leak the
    // parser.
    XML_ParserFree(parser);
    if (!message.empty())
        ThrowNew<XmlException>(String::New(message));
}
