/*
 * Pins the behaviour of clsOperXML through its public calls: paths of slash-separated names
 * resolved below the root, text and attribute reads, code page 936 and UTF-8 input, failed loads,
 * node and attribute edits, and saving back in the declared encoding. Queries and edits act on the
 * last loaded document, so each test loads one first with LoadXMLString, LoadFiles or NewXmlDoc.
 * Nodes handed out keep their own document alive after later loads replace or empty the held one.
 * Refused edits are checked through the number of the thrown RuntimeError and a dump of the tree
 * taken before and after.
 */
#include "base/clsOperXML.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "base/RuntimeError.h"
#include "platform/CodePage.h"
#include "support/MemoryPeak.h"
#include "support/TempDir.h"

using platform::Utf8ToGbk;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// Three sibling A elements make the path search visible. The first A has no B, so "A/B" must look
// past it to the second A, which shows the match is found over the whole path and not fixed to the
// first A at each step. T mixes text, a child element and a CDATA section to check that element
// text gathers all descendants.
const char* kPaths =
    "<Root ver=\"7\">"
    "<A><x n=\"no B here\"/></A>"
    "<A><B n=\"second A\">one</B></A>"
    "<A><B n=\"third A\"/></A>"
    "<T>a<i>b<![CDATA[<c>]]></i>d</T>"
    "</Root>";

// Runs the call and returns the Number() of any RuntimeError it throws, or 0 when it returns
// normally; other exception types are not caught.
int ErrorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.Number();
    }
    return 0;
}

TEST(OperXML, PathsSelectTheFirstMatchOverTheWholePath) {
    clsOperXML xml;
    pugi::xml_node root = xml.LoadXMLString(kPaths);
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.name(), "Root");
    // The first A has no B child, so this value comes from the second A; the third A's B is never
    // reached.
    EXPECT_EQ(xml.GetNodeValue("A/B", "n"), "second A");
    EXPECT_EQ(xml.GetNodeValue("A/B", ""), "one");
    EXPECT_EQ(xml.GetNodeValue("A/x", "n"), "no B here");
    EXPECT_EQ(xml.GetNodeValue("A/B", "missing"), "");
    EXPECT_EQ(xml.GetNodeValue("A/C", ""), "");
    EXPECT_EQ(xml.GetNodeValue("T", ""), "ab<c>d");  // text of the element and its descendants
    // The root's own name is not part of a path, and the empty segments made by doubled, leading
    // or trailing slashes make a path match nothing.
    for (const char* none : {"Root", "Root/A", "", "A//B", "/A", "A/"})
        EXPECT_FALSE(xml.GetNode_byName(none)) << none;

    pugi::xml_node b = xml.GetNode_byName("A/B");
    EXPECT_EQ(xml.GetNodeValue_byNode(b, "n"), "second A");
    EXPECT_EQ(xml.GetNodeValue_byNode(b, ""), "one");
    // A null node gives an empty string rather than an error.
    EXPECT_EQ(xml.GetNodeValue_byNode(pugi::xml_node(), ""), "");
    // Get_subNode_byNode resolves the same kind of path starting at the given node; from the root
    // it finds the same B as GetNode_byName.
    EXPECT_EQ(xml.GetNodeValue_byNode(xml.Get_subNode_byNode(root, "A/B"), "n"), "second A");
    EXPECT_FALSE(xml.Get_subNode_byNode(pugi::xml_node(), "A"));

    // The second argument does not change the result here: the root's ver attribute is returned.
    EXPECT_EQ(xml.GetRootNodeValue("ver", "ignored"), "7");
    EXPECT_EQ(xml.GetRootNodeValue("none", ""), "");
    EXPECT_EQ(xml.GetNodeValueEx(b.attributes(), "n"), "second A");
    EXPECT_EQ(xml.GetNodeValueEx(b.attributes(), "m"), "");
    // An empty parent path searches from the root.
    EXPECT_TRUE(xml.FindNode("", "A/B"));
    // FindNode resolves the parent path to its first match only and then looks for the child path
    // below it; the first A has an x but no B.
    EXPECT_TRUE(xml.FindNode("A", "x"));
    EXPECT_FALSE(xml.FindNode("A", "B"));  // Parent is the first A alone
    EXPECT_FALSE(xml.FindNode("Nowhere", "B"));
    EXPECT_FALSE(xml.FindNode("T", "B"));
}

// Each case writes the same markup to one file in a different byte form. The loader must choose
// the encoding from the declaration, from its absence (code page 936 bytes here) or from the UTF-8
// mark, and every query is compared against UTF-8 text.
TEST(OperXML, ReadsCodePage936AndUtf8Files) {
    const std::string body = "<界面><窗口 名=\"大厅\"><按钮 文字=\"确定\">登录</按钮></窗口></界面>";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"gb2312 declared", Utf8ToGbk("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n" + body)},
        {"GBK declared", Utf8ToGbk("<?xml version='1.0' encoding = 'GBK' ?>" + body)},
        {"no declaration", Utf8ToGbk(body)},
        {"utf-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body},
        {"utf-8 mark", "\xEF\xBB\xBF" + body},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The same path is rewritten on each pass, and a fresh clsOperXML per case keeps no state
        // between cases.
        WriteFileBytes(dir / "a.xml", c.bytes);
        clsOperXML xml;
        pugi::xml_node root = xml.LoadFiles((dir / "a.xml").string());
        ASSERT_TRUE(root) << c.what;
        EXPECT_STREQ(root.name(), "界面") << c.what;
        EXPECT_EQ(xml.GetNodeValue("窗口", "名"), "大厅") << c.what;
        EXPECT_EQ(xml.GetNodeValue("窗口/按钮", "文字"), "确定") << c.what;
        EXPECT_EQ(xml.GetNodeValue("窗口/按钮", ""), "登录") << c.what;
    }
}

TEST(OperXML, ReadsTextsInUtf8OrCodePage936) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"gb2312\"?><r><左框 x=\"宽\"/></r>";
    // Both forms carry the same gb2312 declaration, yet the UTF-8 text and its code-page form must
    // give the same UTF-8 value.
    for (const std::string& given : {text, Utf8ToGbk(text)}) {
        clsOperXML xml;
        ASSERT_TRUE(xml.LoadXMLString(given));
        EXPECT_EQ(xml.GetNodeValue("左框", "x"), "宽");
    }
}

TEST(OperXML, AFailedLoadEmptiesTheDocumentButKeepsTheHeldRoot) {
    TempDir dir;
    const std::string good = (dir / "good.xml").string();
    WriteFileBytes(good, "<r><a>1</a></r>");
    WriteFileBytes(dir / "bad.xml", "<r><a>1</a>");

    // Two kinds of failure, a file that does not exist and a file that is not well-formed, each
    // start from a fresh object that has already loaded the good file.
    for (const std::string& failing : {(dir / "missing.xml").string(), (dir / "bad.xml").string()}) {
        clsOperXML xml;
        pugi::xml_node root = xml.LoadFiles(good);
        ASSERT_TRUE(root);
        // After the failed load the object answers as if it held an empty document: path queries
        // give empty strings or null nodes.
        EXPECT_FALSE(xml.LoadFiles(failing)) << failing;
        EXPECT_EQ(xml.GetNodeValue("a", ""), "") << failing;
        EXPECT_FALSE(xml.GetNode_byName("a")) << failing;
        EXPECT_FALSE(xml.FindNode("", "a"));
        // root still reads as valid on the next line, yet GetNodeValue_byNode gives an empty
        // string for it once the object's document has been emptied.
        EXPECT_EQ(xml.GetNodeValue_byNode(root, ""), "");
        EXPECT_STREQ(root.first_child().name(), "a");  // the earlier root is still valid
        // Edits need a loaded root and throw kErrObjectNotSet instead.
        EXPECT_EQ(ErrorNumberOf([&] { xml.modNode("a", "x"); }), kErrObjectNotSet);
        // A later successful string load brings normal queries back.
        ASSERT_TRUE(xml.LoadXMLString("<r><a>2</a></r>"));
        EXPECT_EQ(xml.GetNodeValue("a", ""), "2");
        // The stored file path is still the good file's.
        xml.SaveFiles("ignored.xml");
        // The argument to SaveFiles did not redirect the write, and the string load did not
        // replace the stored path.
        EXPECT_EQ(ReadFileBytes(good), "<r><a>2</a></r>");
    }
}

// Resident memory of this process in bytes.
long long ResidentBytes() {
    // statm gives the total and resident sizes in pages; only the second field is used, scaled by
    // the page size. If the file cannot be read both stay 0.
    long long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

TEST(OperXML, RepeatedLoadsKeepOnlyTheDocumentsStillHeld) {
    // A layout-sized text of about 180 KB.
    std::string text = "<Layout>";
    // Forms are appended until the text passes 179 KB, so the number of forms depends on how many
    // digits each index adds.
    for (int i = 0; text.size() < 179 * 1024; ++i)
        text += "<Form Name=\"form" + std::to_string(i) + "\" Left=\"10\" Top=\"20\"><Label>" + std::to_string(i) +
                "</Label></Form>";
    text += "</Layout>";

    clsOperXML xml;
    // The returned XmlNode is kept; Document() gives its owning document, watched below through a
    // weak_ptr so the test itself does not keep it alive.
    XmlNode first = xml.LoadXMLString(text);
    ASSERT_TRUE(first);
    XmlNode form = xml.GetNode_byName("Form/Label");
    std::weak_ptr<pugi::xml_document> firstDocument = first.Document();
    // Twenty loads before the first reading let the allocator settle, so the measured growth
    // covers only the next 500 loads.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(xml.LoadXMLString(text));
    const long long before = ResidentBytes();
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(xml.LoadXMLString(text));
    // 32ll << 20 is 32 MB; with about 1 MB kept per load, 500 kept documents would pass it many
    // times over.
    const long long grown = ResidentBytes() - before;
    // Kept documents would add about 1 MB a load. (AddressSanitizer keeps
    // freed memory in quarantine, so the resident size says nothing there.)
#if !defined(HALL_ADDRESS_SANITIZER)
    EXPECT_LT(grown, 32ll << 20) << grown / 1024 << " KB";
#else
    (void)grown;
#endif

    // The earliest root and an element under it are still valid while held.
    EXPECT_STREQ(first.name(), "Layout");
    EXPECT_STREQ(first.first_child().attribute("Name").value(), "form0");
    EXPECT_STREQ(form.child_value(), "0");
    EXPECT_FALSE(firstDocument.expired());
    first = XmlNode();
    EXPECT_FALSE(firstDocument.expired());  // the element still holds it
    form = XmlNode();
    // Once the last node from the first load is dropped the document is freed, even though the
    // object has loaded 520 others since.
    EXPECT_TRUE(firstDocument.expired());
}

TEST(OperXML, TextsThatAreNotOneWellFormedDocumentHaveNoRoot) {
    // The cases are empty input, bare text, an unclosed element, two top-level elements, text
    // before or after the element and an unquoted attribute value; each must give a null root.
    for (const char* text : {"", "plain", "<r><a></r>", "<a/><b/>", "text<a/>", "<a/>text", "<r x=1/>"}) {
        clsOperXML xml;
        EXPECT_FALSE(xml.LoadXMLString(text)) << text;
        EXPECT_FALSE(xml.GetNode_byName("a")) << text;
    }
}

TEST(OperXML, QueriesBeforeAnyLoadAnswerEmpty) {
    clsOperXML xml;
    EXPECT_EQ(xml.GetNodeValue("a", ""), "");
    EXPECT_FALSE(xml.GetNode_byName("a"));
    EXPECT_EQ(xml.GetRootNodeValue("a", ""), "");
    EXPECT_FALSE(xml.FindNode("", "a"));
    xml.SaveFiles("");  // nothing to save, no failure
}

TEST(OperXML, SaveFilesWritesCodePage936Back) {
    TempDir dir;
    const std::string file = (dir / "room_info.xml").string();
    // The file has a gb2312 declaration, CRLF line breaks, indentation and a comment. The expected
    // output keeps the declaration and the comment but writes no whitespace between elements.
    WriteFileBytes(file, Utf8ToGbk("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
                                   "<房间表>\r\n  <房间 名=\"新手区\">一</房间>\r\n  <!-- 备注 -->\r\n</房间表>\r\n"));
    clsOperXML xml;
    ASSERT_TRUE(xml.LoadFiles(file));
    // The text holds & and the attribute holds < to check escaping on save: & becomes &amp; and <
    // becomes &lt;, while > is written as it is.
    xml.modNode("房间", "二 & 三");
    xml.SetAttr("房间", "人数", "<50>");
    // An empty parent and an empty before-name append the new element as the last child of the
    // root.
    xml.CreateNode("", "", "大厅", "中文");
    xml.SaveFiles(file);

    EXPECT_EQ(ReadFileBytes(file),
              Utf8ToGbk("<?xml version=\"1.0\" encoding=\"gb2312\"?><房间表><房间 名=\"新手区\" "
                        "人数=\"&lt;50>\">二 &amp; 三</房间><!-- 备注 --><大厅>中文</大厅></房间表>"));
    // Reading the saved file back must give the original UTF-8 values with the escapes undone.
    clsOperXML again;
    ASSERT_TRUE(again.LoadFiles(file));
    EXPECT_EQ(again.GetNodeValue("房间", ""), "二 & 三");
    EXPECT_EQ(again.GetNodeValue("房间", "人数"), "<50>");
    EXPECT_EQ(again.GetNodeValue("大厅", ""), "中文");
}

TEST(OperXML, SaveFilesKeepsUtf8WhenTheDeclarationSaysSo) {
    TempDir dir;
    const std::string file = (dir / "a.xml").string();
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?><r>中文</r>";
    WriteFileBytes(file, utf8);
    clsOperXML xml;
    ASSERT_TRUE(xml.LoadFiles(file));
    // With a utf-8 declaration the save keeps UTF-8 bytes, unlike the gb2312 case above.
    xml.SaveFiles(file);
    EXPECT_EQ(ReadFileBytes(file), utf8);
}

TEST(OperXML, NewXmlDocSavesAnEmptyRoot) {
    TempDir dir;
    const std::string file = (dir / "new.xml").string();
    clsOperXML xml;
    // NewXmlDoc writes the declaration and an empty root element at once and makes that file the
    // stored path for later saves.
    xml.NewXmlDoc(file);
    EXPECT_EQ(ReadFileBytes(file), "<?xml version=\"1.0\" encoding=\"gb2312\"?><root/>");
    // The root's own name is not a path segment, so root cannot be found by name.
    EXPECT_FALSE(xml.GetNode_byName("root"));
    xml.CreateNode("", "", "项", "值");
    // The empty name saves to the path NewXmlDoc stored.
    xml.SaveFiles("");
    EXPECT_EQ(ReadFileBytes(file), Utf8ToGbk("<?xml version=\"1.0\" encoding=\"gb2312\"?><root><项>值</项></root>"));

    // A folder that does not exist makes NewXmlDoc throw error 75.
    EXPECT_EQ(ErrorNumberOf([&] { clsOperXML().NewXmlDoc((dir / "no/such/x.xml").string()); }), 75);
}

TEST(OperXML, CreateAndDeleteNodes) {
    clsOperXML xml;
    ASSERT_TRUE(xml.LoadXMLString("<r><list><a/><b/></list><deep><d><e/></d></deep></r>"));
    // Lists the names of list's children in order, each followed by a comma.
    auto names = [&] {
        std::string out;
        for (pugi::xml_node n : xml.GetNode_byName("list").children()) out += std::string(n.name()) + ",";
        return out;
    };
    xml.CreateNode("list", "b", "x", "1");    // in front of b
    xml.CreateNode("list", "none", "y", "");  // last
    EXPECT_EQ(names(), "a,x,b,y,");
    EXPECT_EQ(xml.GetNodeValue("list/x", ""), "1");

    xml.DeleteNode("list", "x");
    xml.DeleteNode("list", "none");  // reaches nothing: nothing happens
    EXPECT_EQ(names(), "a,b,y,");

    xml.AddAttr("r/list", "a", "st", "1");  // the first path starts at the root's own name
    xml.AddAttr("r/list", "a", "st", "2");  // replaces
    EXPECT_EQ(xml.GetNodeValue("list/a", "st"), "2");
    // SetAttr takes a path from below the root, unlike AddAttr, whose path starts with the root's
    // own name.
    xml.SetAttr("list/b", "k", "v");
    EXPECT_EQ(xml.GetNodeValue("list/b", "k"), "v");
}

TEST(OperXML, RefusedMutationsThrowAndChangeNothing) {
    clsOperXML xml;
    pugi::xml_node root = xml.LoadXMLString("<r><list><a/></list><deep><d><e/></d></deep></r>");
    ASSERT_TRUE(root);
    // Writes the whole tree with no formatting, so any change made by a refused call shows up as a
    // difference from the first dump.
    auto dump = [&] {
        std::ostringstream out;
        root.print(out, "", pugi::format_raw);
        return out.str();
    };
    const std::string before = dump();
    // Each case names the refused call and the number it must throw: kErrObjectNotSet when the
    // element or parent path reaches nothing, 5 for a grandchild path or a name XML does not
    // allow.
    struct Case {
        const char* what;
        std::function<void()> call;
        int number;
    } cases[] = {
        {"create under a missing parent", [&] { xml.CreateNode("nope", "", "z", ""); }, kErrObjectNotSet},
        {"create before a grandchild", [&] { xml.CreateNode("deep", "d/e", "z", ""); }, 5},
        {"create with a bad name", [&] { xml.CreateNode("", "", "a b", ""); }, 5},
        {"delete under a missing parent", [&] { xml.DeleteNode("nope", "a"); }, kErrObjectNotSet},
        {"delete a grandchild", [&] { xml.DeleteNode("deep", "d/e"); }, 5},
        {"attribute of a missing element", [&] { xml.SetAttr("nope", "k", "v"); }, kErrObjectNotSet},
        {"attribute with a bad name", [&] { xml.SetAttr("list", "1k", "v"); }, 5},
        {"text of a missing element", [&] { xml.modNode("nope", "v"); }, kErrObjectNotSet},
        {"add attribute, path without the root", [&] { xml.AddAttr("list", "a", "k", "v"); }, kErrObjectNotSet},
        {"add attribute, missing element", [&] { xml.AddAttr("r/list", "b", "k", "v"); }, kErrObjectNotSet},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorNumberOf(c.call), c.number) << c.what;
        // The tree must be unchanged after each refusal, compared with the same snapshot every
        // time.
        EXPECT_EQ(dump(), before) << c.what;
    }
}

}  // namespace
