// The stored layout document and skin description are data files from
// outside: decode arbitrary bytes as base64 text, parse arbitrary text as a
// layout document and build every window element in it. Nothing may crash,
// read out of bounds or hang; failing steps are skipped by the builder.
//
// Input: the first byte's bit 0 chooses whether the rest is taken as the
// stored (base64) form or as the XML text itself; its bit 1 puts the text
// inside a window that counts one element of every kind, so any control
// element the input holds is built at once. Picture and animation files are
// looked up in a program folder that does not exist, so no input reaches an
// image file of the machine.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/Text.h"
#include "base/clsOperXML.h"
#include "engine/RAzozodOz.h"
#include "hall/windows/Mod_Form.h"
#include "ui/core/UI_clsInit.h"

namespace {

// The builder honours counts up to 32,767 per kind; documents that ask for
// more controls than this are left out so one input stays quick.
bool FewControls(pugi::xml_node root) {
    double total = 0;
    for (pugi::xml_node w = root.first_child(); w; w = w.next_sibling())
        for (const std::string& count : text::Split(XmlNodeText(w), ","))
            if (const double v = num::Val(count); v > 0) total += v;
    return total <= 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
        UIDevice = Direct3DDevice8::CreateOffscreen(64, 64);
        UID3DX = std::make_shared<D3DX8>();
        UISprite = UID3DX->CreateSprite(UIDevice);
        UIRenderFlag = -1;
        UIScaleX = UIScaleY = 1;
        char folder[] = "/tmp/fuzz_layout_XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        rmdir(folder);  // a unique name of a folder that is not there
        strAppPath = folder;
        return true;
    }();
    (void)installed;
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Base64Decode(text);
    if (data[0] & 1) text = Base64DecodeText(text);
    if (data[0] & 2) text = "<L><W>1,1,1,1,1,1,1,1,1,1,1,1,1" + text + "</W></L>";
    clsOperXML xml;
    const XmlNode root = xml.LoadXMLString(text);
    if (!root || !FewControls(root)) return 0;
    int windows = 0;
    for (pugi::xml_node w = root.first_child(); w && windows < 8; w = w.next_sibling(), ++windows)
        CreateFormFromXML(w.name(), root, 0);
    FormTable.assign(1, FormInfo{});
    FormZOrder.clear();
    FormCount = 0;
    return 0;
}
