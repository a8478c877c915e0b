// Files the program reads, each replaced by a FIFO that nobody writes: every
// read refuses it at once with a line in the error log (or the engine's
// report), instead of waiting on it for good.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "engine/ImageFile.h"
#include "engine/RAzozodOz.h"
#include "hall/login/frmRegist.h"
#include "hall/windows/Mod_Form.h"
#include "support/FifoRead.h"
#include "support/TempDir.h"
#include "ui/core/UI_modActFilenew.h"
#include "ui/core/UI_modResTables.h"

namespace {

// INI reads are pointed at dir/ini and the error log at a separate temporary folder. Every engine
// image refusal is collected into reports so each case can check what was said.
class FifoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        strIniDir = (dir / "ini").string() + "/";
        strLogDir = logs.str();
        // The callback captures this, so TearDown removes it before the fixture goes away.
        engine::SetImageRefusalReport([this](const std::string& what) { reports.push_back(what); });
    }
    void TearDown() override {
        engine::SetImageRefusalReport(nullptr);
        strLogDir.clear();
    }

    testing_support::TempDir dir, logs;
    std::vector<std::string> reports;
};

TEST_F(FifoFiles, EveryReadRefusesAFifoAndSaysSo) {
    struct Case {
        const char* file;
        std::function<void(const std::string& path)> read;
        // For kCallersLog nothing is checked beyond the throw, since PackFile only throws and
        // logging is left to its callers.
        enum { kErrorLog, kEngineReport, kCallersLog } says;  // where the refusal is told
    } cases[] = {
        {"ini/fList.ini", [](const std::string&) { EXPECT_FALSE(frmRegist.ReadFuckWords()); }, Case::kErrorLog},
        {"data/UI/Lumvex.xml", [](const std::string& path) { EXPECT_EQ(ReadBase64Text(path), ""); },
         Case::kErrorLog},
        {"data/pic/a.gif", [](const std::string& path) { EXPECT_THROW(GetPicDIB(path), RuntimeError); },
         Case::kEngineReport},
        {"data/pic/a.png", [](const std::string& path) { EXPECT_THROW(GetPicDIB(path), RuntimeError); },
         Case::kEngineReport},
        {"data/music/a.ogg", [](const std::string& path) { JE_PlayBGMSound(path); }, Case::kEngineReport},
        {"data/pack.dat", [](const std::string& path) {
             PackFile pack;
             EXPECT_THROW(pack.Open(path), RuntimeError);  // error 53, which its callers log
         }, Case::kCallersLog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir / c.file).string();
        reports.clear();
        // The old log is removed so the text read afterwards holds only this case's lines.
        std::filesystem::remove(logs / "log.corvanalog");
        // According to its failure message, ReturnsBesideFifo gives false when the read waits on
        // the FIFO put in place of the file.
        const bool returned = testing_support::ReturnsBesideFifo(dir / c.file, [&] { c.read(path); });
        EXPECT_TRUE(returned) << "the read waited on the FIFO";
        // A read that blocked leaves no log worth checking, so the case's remaining checks are
        // skipped.
        if (!returned) continue;
        const std::string log = testing_support::ReadFileBytes(logs / "log.corvanalog");
        if (c.says == Case::kEngineReport) {
            // Exactly one report must arrive per engine case, and ASSERT stops the whole test at
            // the first case that breaks this.
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NE(reports[0].find(path + ": not a regular file"), std::string::npos) << reports[0];
        } else if (c.says == Case::kErrorLog) {
            EXPECT_NE(log.find(path + ": not a regular file"), std::string::npos) << log;
        }
    }
}

}  // namespace
