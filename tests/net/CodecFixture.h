// Fixture for the codec tests: empty schema tables, a temporary program folder
// (for lzNet.corvanalog) and a log folder (for log.corvanalog).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Mod_Game.h"
#include "net/NW_Mod_Data.h"
#include "support/TempDir.h"

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        SendCmdTable.Clear();
        RecvCmdTable.Clear();
        savedApp_ = strAppPath;
        savedLog_ = strLogDir;
        strAppPath = dir_.str();
        strLogDir = dir_.str();
    }
    void TearDown() override {
        SendCmdTable.Clear();
        RecvCmdTable.Clear();
        strAppPath = savedApp_;
        strLogDir = savedLog_;
    }

    std::string DecodeLog() const { return testing_support::ReadFileBytes(dir_ / "lzNet.corvanalog"); }
    std::string ErrorLog() const { return testing_support::ReadFileBytes(dir_ / "log.corvanalog"); }
    static int Lines(const std::string& log) {
        int n = 0;
        for (size_t p = log.find("\r\n"); p != std::string::npos; p = log.find("\r\n", p + 2)) ++n;
        return n;
    }

    testing_support::TempDir dir_;

private:
    std::string savedApp_, savedLog_;
};

using Bytes = std::vector<uint8_t>;

// Field texts joined by the character of code 0.
inline std::string Fields(std::initializer_list<std::string> texts) {
    std::string out;
    bool first = true;
    for (const auto& t : texts) {
        if (!first) out.push_back('\0');
        out += t;
        first = false;
    }
    return out;
}
