// Recipe documents (synthesize.xml) of arbitrary content read into the recipe
// table. No input may crash, hang or let anything but a run-time error out,
// and every recipe read must carry its material count of materials.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "base/clsOperXML.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Warehouse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bTrapError = true;
    SynthesizeTable.clear();
    clsOperXML xml;
    xml.LoadXMLString(std::string(reinterpret_cast<const char*>(data), size));
    try {
        ReadSynthesizeRecipes(xml);
    } catch (const RuntimeError&) {
        return 0;
    }
    for (size_t i = 1; i < SynthesizeTable.size(); ++i) {
        const SynthesizeRecipe& r = SynthesizeTable[i];
        // A recipe whose reading failed keeps its empty material list.
        const size_t want = static_cast<size_t>(r.nu < 0 ? 0 : r.nu) + 1;
        if (r.Materials.size() != want && r.Materials.size() != 1) std::abort();
    }
    return 0;
}
