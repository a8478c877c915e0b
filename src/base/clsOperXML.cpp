// Sections: text encodings (GBK or UTF-8 to UTF-8) | paths and node text |
//           names and values written | loading and reading | writing and deleting
#include "base/clsOperXML.h"

#include <cstring>
#include <vector>

#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"

// These are the program-wide instances; ResetProgramState remakes objXML and sets objLayoutRoot
// back to an empty XmlNode.
clsOperXML objXML;
XmlNode objLayoutRoot;

namespace {

// This is raised for a bad name or a misplaced node, and a description is passed each time because
// StandardDescription has no text for 5.
constexpr int32_t kErrInvalidCall = 5;
// As a fragment, text outside the root element shows up (and is refused below).
constexpr unsigned kParseFlags = pugi::parse_full | pugi::parse_fragment;

bool IsUtf8Name(std::string_view encoding) {
    std::string lower;
    for (char c : encoding) lower += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    // ASCII case is folded first, so "UTF-8" and "Utf8" match, while an empty name does not.
    return lower == "utf-8" || lower == "utf8";
}

// The encoding named by the XML declaration at the start of `bytes`, "" when
// there is no declaration or it names none.
std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml") return {};
    // Only a declaration at byte 0 counts, and the search stays inside it, up to "?>" or to the
    // whole text when there is none; for <?xml version="1.0" encoding='GBK'?> the result is GBK.
    std::string_view decl = bytes.substr(0, bytes.find("?>"));
    size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    at += 8;
    while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' || decl[at] == '\n')) ++at;
    if (at >= decl.size() || decl[at] != '=') return {};
    ++at;
    while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' || decl[at] == '\n')) ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
    size_t end = decl.find(decl[at], at + 1);
    if (end == std::string_view::npos) return {};
    return std::string(decl.substr(at + 1, end - at - 1));
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte fixes the length (C2–DF gives 2, E0–EF gives 3, F0–F4 gives 4); C0, C1, F5
        // and above, and stray continuation bytes fail at once, as does a sequence running past
        // the end.
        size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A file is UTF-8 when it carries the byte-order mark or declares UTF-8;
// otherwise it is code page 936. The declaration itself is left as it is
// (the parser is told the bytes are UTF-8), so a save writes it back.
std::string FileToUtf8(std::string_view bytes) {
    // After a byte-order mark, the rest is taken as UTF-8 without being checked.
    if (bytes.substr(0, 3) == kUtf8Bom) return std::string(bytes.substr(3));
    if (IsUtf8Name(DeclaredEncoding(bytes))) return std::string(bytes);
    return platform::GbkToUtf8(bytes);
}

// A text is usually already UTF-8 inside the program; bytes that are not
// valid UTF-8 are code page 936.
std::string TextToUtf8(std::string_view text) {
    if (text.substr(0, 3) == kUtf8Bom) text.remove_prefix(3);
    // A text that declares UTF-8 is kept even when its bytes do not check out; only undeclared
    // invalid text is converted.
    if (IsUtf8Name(DeclaredEncoding(text)) || IsValidUtf8(text)) return std::string(text);
    return platform::GbkToUtf8(text);
}

// Whether the parsed document is one well-formed document with one root.
bool WellFormed(const pugi::xml_parse_result& result, const pugi::xml_document& doc) {
    // Fragment parsing accepts several top-level elements or loose text, so the document is
    // refused for text or CDATA beside the root and for any element count other than one;
    // comments, instructions and the declaration may stand beside the root.
    if (!result) return false;
    int elements = 0;
    for (pugi::xml_node child : doc.children()) {
        if (child.type() == pugi::node_element) ++elements;
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return false;
    }
    return elements == 1;
}

// The first element, in document order, that the whole path of element
// names reaches below `from`. An empty step reaches nothing.
pugi::xml_node FirstMatch(pugi::xml_node from, const std::vector<std::string>& steps, size_t step) {
    // The search is depth first with backtracking: each child named for this step is tried in
    // order until the remaining steps succeed below it, so with two <a> children where only the
    // second holds <b>, "a/b" reaches that <b>.
    for (pugi::xml_node child = from.child(steps[step].c_str()); child;
         child = child.next_sibling(steps[step].c_str())) {
        if (step + 1 == steps.size()) return child;
        pugi::xml_node found = FirstMatch(child, steps, step + 1);
        if (found) return found;
    }
    return {};
}

pugi::xml_node Walk(pugi::xml_node from, std::string_view path) {
    // Steps start below from, so the first one names a child of from, not from itself; a leading,
    // trailing or doubled '/' gives an empty step, so "a//b" reaches nothing.
    if (!from || path.empty()) return {};
    std::vector<std::string> steps;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        steps.emplace_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (steps.back().empty()) return {};
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return FirstMatch(from, steps, 0);
}

// The text of a node and all its descendants, in document order.
std::string NodeText(pugi::xml_node node) {
    // A text or CDATA node gives its own value; otherwise the subtree is walked in pre-order
    // without recursion, climbing through parents until a next sibling appears, and texts are
    // joined with nothing between them, so <a>x<b>y</b>z</a> gives "xyz".
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
    std::string out;
    pugi::xml_node cur = node.first_child();
    while (cur && cur != node) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata) out += cur.value();
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur != node && !cur.next_sibling()) cur = cur.parent();
        if (cur != node) cur = cur.next_sibling();
    }
    return out;
}

// ASCII letters, digits and "_:-." with a letter, '_' or ':' first; any
// non-ASCII character (Chinese names) is allowed.
bool IsXmlName(std::string_view name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        bool more = (c >= '0' && c <= '9') || c == '-' || c == '.';
        // A digit, '-' or '.' may not come first, so "a1" passes and "1a" fails; each byte of 0x80
        // or above passes.
        if (!(letter || (i > 0 && more))) return false;
    }
    return true;
}

void RequireName(std::string_view name) {
    if (!IsXmlName(name)) throw RuntimeError(kErrInvalidCall, "Invalid procedure call or argument");
}

void SetText(pugi::xml_node element, std::string_view text) {
    while (element.first_child()) element.remove_child(element.first_child());
    if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

void SetAttribute(pugi::xml_node element, std::string_view name, std::string_view value) {
    RequireName(name);
    std::string key(name);
    // An existing attribute of that name is overwritten rather than added a second time.
    pugi::xml_attribute attr = element.attribute(key.c_str());
    if (!attr) attr = element.append_attribute(key.c_str());
    attr.set_value(std::string(value).c_str());
}

// It collects pugixml's output in memory so that SaveFiles can convert the encoding before
// writing.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

clsOperXML::clsOperXML() = default;
clsOperXML::~clsOperXML() = default;
clsOperXML::clsOperXML(clsOperXML&&) noexcept = default;
clsOperXML& clsOperXML::operator=(clsOperXML&&) noexcept = default;

bool clsOperXML::HasRoot() const { return doc_ && doc_->document_element(); }

// Replaces the document by an empty one. The old one lives on only while the
// root or another handed-out element holds it.
void clsOperXML::FreshDocument() { doc_ = std::make_shared<pugi::xml_document>(); }

// Parses UTF-8 text into the fresh document; a text that is not one
// well-formed document leaves the document empty.
XmlNode clsOperXML::Adopt(std::string_view utf8) {
    pugi::xml_parse_result result =
        doc_->load_buffer(utf8.data(), utf8.size(), kParseFlags, pugi::encoding_utf8);
    if (!WellFormed(result, *doc_)) {
        doc_->reset();
        return {};
    }
    // root_ shares ownership of doc_, so this document stays alive while root_ or any copy of it
    // exists, even after FreshDocument.
    root_ = XmlNode(doc_->document_element(), doc_);
    return root_;
}

pugi::xml_node XmlPathNode(pugi::xml_node from, std::string_view path) { return Walk(from, path); }
std::string XmlNodeText(pugi::xml_node node) { return NodeText(node); }

XmlNode clsOperXML::Owned(pugi::xml_node node) const {
    if (!node) return {};
    // The returned node carries a holder for the document it belongs to: the current one, the one
    // root_ still holds, or none.
    const pugi::xml_node document = node.root();
    if (doc_ && document == *doc_) return XmlNode(node, doc_);
    if (root_.Document() && document == *root_.Document()) return XmlNode(node, root_.Document());
    return XmlNode(node, nullptr);  // another instance's element: its holder keeps it
}

XmlNode clsOperXML::LoadFiles(std::string_view PathName) {
    // The old document is dropped first, so a missing, unreadable or malformed file leaves HasRoot
    // false.
    FreshDocument();
    std::string bytes;
    std::string failure;
    const std::string path(PathName);
    switch (platform::ReadWholeFile(path, bytes, &failure)) {
        case platform::FileRead::kOk: break;
        // A missing file returns quietly, while a failed read below logs one line before
        // returning.
        case platform::FileRead::kMissing: return {};
        case platform::FileRead::kFailed:
            LogError(RuntimeError(kErrPathAccess, "cannot read " + path + ": " + failure), "LoadFiles", "clsOperXML");
            return {};
    }
    XmlNode root = Adopt(FileToUtf8(bytes));
    // path_ changes only on success, so a failed load keeps the previous save path.
    if (root) path_ = PathName;
    return root;
}

XmlNode clsOperXML::LoadXMLString(std::string_view xmlstring) {
    FreshDocument();
    // path_ is left as it is, so a later SaveFiles writes to the last loaded or created file.
    return Adopt(TextToUtf8(xmlstring));
}

std::string clsOperXML::GetNodeValue(std::string_view nodTxt, std::string_view attrName) const {
    if (!HasRoot()) return {};
    pugi::xml_node element = Walk(root_, nodTxt);
    if (!element) return {};
    // With no attribute name, the text of all descendants is returned; a missing attribute reads
    // as "", which is pugixml's value for a null attribute.
    if (attrName.empty()) return NodeText(element);
    return element.attribute(std::string(attrName).c_str()).value();
}

XmlNode clsOperXML::GetNode_byName(std::string_view nodTxt) const {
    return HasRoot() ? Owned(Walk(root_, nodTxt)) : XmlNode();
}

std::string clsOperXML::GetNodeValue_byNode(pugi::xml_node TmpNode, std::string_view attrName) const {
    // This instance must have a root even though TmpNode may belong to another document.
    if (!HasRoot() || !TmpNode) return {};
    if (attrName.empty()) return NodeText(TmpNode);
    return TmpNode.attribute(std::string(attrName).c_str()).value();
}

void clsOperXML::NewXmlDoc(std::string_view savePath) {
    path_ = savePath;
    FreshDocument();
    // The declaration names gb2312, so the save below writes the file in code page 936.
    Adopt("<?xml version=\"1.0\" encoding=\"gb2312\"?><root/>");
    if (HasRoot()) SaveFiles(savePath);
}

void clsOperXML::SaveFiles(std::string_view /*PathName*/) {
    // PathName is not used; the file written is path_, and nothing is written without a root.
    if (!HasRoot()) return;
    StringWriter writer;
    // format_no_declaration only stops pugixml from adding a default declaration; a parsed
    // declaration node is still written, and format_raw adds no indentation.
    doc_->save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    pugi::xml_node decl = doc_->first_child();
    std::string encoding =
        decl.type() == pugi::node_declaration ? decl.attribute("encoding").value() : std::string();
    // The bytes stay UTF-8 only when the first node's declaration names UTF-8; any other name, or
    // no declaration, converts them to code page 936.
    std::string bytes = IsUtf8Name(encoding) ? writer.out : platform::Utf8ToGbk(writer.out);
    if (!platform::ReplaceFileAtomically(path_, bytes)) throw RuntimeError(kErrPathAccess, "Path/File access error");
}

pugi::xml_node clsOperXML::Required(std::string_view path) const {
    pugi::xml_node element = HasRoot() ? Walk(root_, path) : pugi::xml_node();
    if (!element) throw RuntimeError(kErrObjectNotSet);
    return element;
}

void clsOperXML::CreateNode(std::string_view Parent, std::string_view refChild, std::string_view node_name,
                            std::string_view node_value) {
    if (!HasRoot()) throw RuntimeError(kErrObjectNotSet);
    pugi::xml_node parent = Parent.empty() ? pugi::xml_node(root_) : Required(Parent);
    // With an empty Parent the reference is never looked up, and the new element goes last under
    // the root; an empty refChild also appends.
    pugi::xml_node before = Parent.empty() ? pugi::xml_node() : Walk(parent, refChild);
    // Checked before anything changes, so a refused call leaves the document as it was.
    if (before && before.parent() != parent) throw RuntimeError(kErrInvalidCall, "Invalid procedure call or argument");
    RequireName(node_name);
    pugi::xml_node element = before ? parent.insert_child_before(std::string(node_name).c_str(), before)
                                    : parent.append_child(std::string(node_name).c_str());
    SetText(element, node_value);
}

void clsOperXML::DeleteNode(std::string_view Parent, std::string_view Obj_Node) {
    if (!HasRoot()) throw RuntimeError(kErrObjectNotSet);
    pugi::xml_node parent = Parent.empty() ? pugi::xml_node(root_) : Required(Parent);
    pugi::xml_node target = Walk(parent, Obj_Node);
    // A missing target is ignored, while a missing Parent raises 91 and a target deeper than a
    // direct child raises 5.
    if (!target) return;
    if (target.parent() != parent) throw RuntimeError(kErrInvalidCall, "Invalid procedure call or argument");
    parent.remove_child(target);
}

bool clsOperXML::FindNode(std::string_view Parent, std::string_view Obj_Node) const {
    if (!HasRoot()) return false;
    // This never raises: a missing Parent gives a null node, from which Walk reaches nothing.
    pugi::xml_node parent = Parent.empty() ? pugi::xml_node(root_) : Walk(root_, Parent);
    return static_cast<bool>(Walk(parent, Obj_Node));
}

void clsOperXML::SetAttr(std::string_view Obj_Node, std::string_view attrName, std::string_view AttrValue) {
    SetAttribute(Required(Obj_Node), attrName, AttrValue);
}

void clsOperXML::modNode(std::string_view nodTxt, std::string_view modTxt) { SetText(Required(nodTxt), modTxt); }

std::string clsOperXML::GetNodeValueEx(pugi::xml_object_range<pugi::xml_attribute_iterator> tmpMap,
                                       std::string_view nodTxt) const {
    for (pugi::xml_attribute attr : tmpMap)
        if (nodTxt == attr.name()) return attr.value();
    return {};
}

std::string clsOperXML::GetRootNodeValue(std::string_view nodTxt, std::string_view /*attrName*/) const {
    if (!HasRoot()) return {};
    // attrName is not used; nodTxt names an attribute of the root element itself.
    return root_.attribute(std::string(nodTxt).c_str()).value();
}

void clsOperXML::AddAttr(std::string_view Parent, std::string_view Obj_Node, std::string_view attrName,
                         std::string_view strAttrValue) {
    // Unlike the other methods, this walks from the document node, so Parent must begin with the
    // root element's name; an empty or unmatched Parent ends in error 91.
    pugi::xml_node parent = HasRoot() ? Walk(*doc_, Parent) : pugi::xml_node();
    pugi::xml_node target = Walk(parent, Obj_Node);
    if (!target) throw RuntimeError(kErrObjectNotSet);
    SetAttribute(target, attrName, strAttrValue);
}

XmlNode clsOperXML::Get_subNode_byNode(pugi::xml_node TmpNode, std::string_view nodeName) const {
    return HasRoot() && TmpNode ? Owned(Walk(TmpNode, nodeName)) : XmlNode();
}
