// One XML document, queried by paths of element names below its root.
//
// A path is element names joined by '/', taken below the root element (the
// root's own name is not part of it); it selects the first element in
// document order that the whole path reaches. Elements are handed in and out
// as pugi::xml_node; the empty node means "no node".
//
// Files and texts are read in code page 936 (with or without an encoding
// declaration) or in UTF-8 where they say so, and held as UTF-8. SaveFiles
// writes code page 936 unless the declaration names UTF-8.
//
// Every load replaces the document. The elements handed out share ownership
// of their document (see XmlNode): a document lives while the instance or any
// handed-out element of it is held, and goes when the last of them lets go,
// so a held root survives later loads and nothing else piles up.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>

// An element handed out by clsOperXML: a pugi::xml_node that also holds its
// document, which thus stays valid while the element is held. Nodes reached
// from it (children, attributes) are plain pugi::xml_node and valid while it,
// or another holder of the document, is.
class XmlNode : public pugi::xml_node {
public:
    XmlNode() = default;
    XmlNode(pugi::xml_node node, std::shared_ptr<pugi::xml_document> document)
        : pugi::xml_node(node), document_(node ? std::move(document) : nullptr) {}

    const std::shared_ptr<pugi::xml_document>& Document() const { return document_; }

private:
    std::shared_ptr<pugi::xml_document> document_;
};

class clsOperXML {
public:
    clsOperXML();
    ~clsOperXML();
    clsOperXML(const clsOperXML&) = delete;
    clsOperXML& operator=(const clsOperXML&) = delete;
    clsOperXML(clsOperXML&&) noexcept;
    clsOperXML& operator=(clsOperXML&&) noexcept;

    // Loads a file into a fresh document. With a root element: keeps it as the
    // root, keeps PathName as the file path and returns it. Otherwise (missing
    // or unreadable file, text that is not well-formed) returns no node and
    // leaves root and file path as they were. A file that is there but cannot
    // be read (a folder, an I/O error) also logs one line.
    XmlNode LoadFiles(std::string_view PathName);
    // The same for a document given as text; the file path stays as it was.
    // A text that is valid UTF-8 is taken as it is, any other as code page 936.
    XmlNode LoadXMLString(std::string_view xmlstring);

    // The queries answer "" / no node / false while the current document has
    // no root element, and on any failure.
    // The attribute attrName of the element nodTxt reaches, or its text when
    // attrName is empty.
    std::string GetNodeValue(std::string_view nodTxt, std::string_view attrName) const;
    XmlNode GetNode_byName(std::string_view nodTxt) const;
    std::string GetNodeValue_byNode(pugi::xml_node TmpNode, std::string_view attrName) const;

    // Stores savePath, starts a document holding an empty element "root"
    // (declared encoding gb2312) and saves it.
    void NewXmlDoc(std::string_view savePath);
    // Writes the document to the stored file path (PathName is not used);
    // nothing happens without a root. Throws RuntimeError when the file
    // cannot be written.
    void SaveFiles(std::string_view PathName);

    // The mutators throw RuntimeError 91 when a path that must reach an
    // element reaches nothing (or the document has no root), and 5 for a
    // name that cannot be an XML name or a node in the wrong place.
    //
    // Appends the element node_name with the text node_value to the root
    // (empty Parent) or to the element Parent reaches; with a Parent, moves it
    // in front of the child of Parent that refChild reaches (last otherwise).
    void CreateNode(std::string_view Parent, std::string_view refChild, std::string_view node_name,
                    std::string_view node_value);
    // Removes the direct child Obj_Node reaches below Parent (the root when
    // empty); nothing happens when Obj_Node reaches nothing.
    void DeleteNode(std::string_view Parent, std::string_view Obj_Node);
    // Whether Obj_Node reaches an element below Parent (the root when empty).
    bool FindNode(std::string_view Parent, std::string_view Obj_Node) const;
    void SetAttr(std::string_view Obj_Node, std::string_view attrName, std::string_view AttrValue);
    // Replaces the text (and every child) of the element nodTxt reaches.
    void modNode(std::string_view nodTxt, std::string_view modTxt);
    // The attribute nodTxt in tmpMap, "" when absent.
    std::string GetNodeValueEx(pugi::xml_object_range<pugi::xml_attribute_iterator> tmpMap,
                               std::string_view nodTxt) const;
    // The root element's attribute nodTxt (attrName plays no part).
    std::string GetRootNodeValue(std::string_view nodTxt, std::string_view attrName) const;
    // Parent is a path from the document node (it starts with the root's own
    // name); Obj_Node a path below it. Sets the attribute on that element.
    void AddAttr(std::string_view Parent, std::string_view Obj_Node, std::string_view attrName,
                 std::string_view strAttrValue);
    // The first element nodeName reaches below TmpNode.
    XmlNode Get_subNode_byNode(pugi::xml_node TmpNode, std::string_view nodeName) const;

private:
    bool HasRoot() const;
    void FreshDocument();
    XmlNode Adopt(std::string_view utf8);
    pugi::xml_node Required(std::string_view path) const;
    // An element of one of this instance's documents, holding that document.
    XmlNode Owned(pugi::xml_node node) const;

    // The root is released before the document (members end in reverse order).
    std::shared_ptr<pugi::xml_document> doc_;
    XmlNode root_;  // holds the document of the last load that gave a root
    std::string path_;
};

// The first element, in document order, that a path of element names reaches
// below `from` (no node for an empty path or step).
pugi::xml_node XmlPathNode(pugi::xml_node from, std::string_view path);
// The text of a node and all its descendants, in document order.
std::string XmlNodeText(pugi::xml_node node);

// The start procedure's XML reader; it parses the layout document.
extern clsOperXML objXML;
// The layout document's root element.
extern XmlNode objLayoutRoot;
