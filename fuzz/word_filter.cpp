// The registration word file of arbitrary bytes read by ReadFuckWords, then
// the word filter and the typing filters over a text of arbitrary bytes: the
// word filter's result never grows, and the filtered fields stay within 16
// code-page bytes.
//
// Input: byte 0 gives the text's length (0..255), then the text; the rest is
// the word file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Text.h"
#include "hall/login/frmRegist.h"

namespace {

std::string g_dir;

void RemoveDir() {
    unlink((g_dir + "/fList.ini").c_str());
    rmdir(g_dir.c_str());
}

const std::string& Dir() {
    if (g_dir.empty()) {
        char path[] = "/tmp/fuzz-words-XXXXXX";
        if (!mkdtemp(path)) std::abort();
        g_dir = path;
        std::atexit(RemoveDir);
    }
    return g_dir;
}

bool ValidUtf8(const std::string& s) { return text::FromChars(text::ToChars(s)) == s; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t textLen = std::min<size_t>(data[0], size - 1);
    const std::string typed(reinterpret_cast<const char*>(data + 1), textLen);
    {
        std::ofstream out(Dir() + "/fList.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1 + textLen), static_cast<std::streamsize>(size - 1 - textLen));
    }
    strIniDir = Dir() + "/";
    strFilterWords.clear();
    if (!frmRegist.ReadFuckWords()) std::abort();
    if (!ValidUtf8(typed)) return 0;  // box texts are UTF-8
    const std::string filtered = frmRegist.FiltChatWords(typed);
    if (filtered.size() > typed.size()) std::abort();
    const std::string nick = frmRegist.NickCheck(typed);
    if (GetTextByteLength(nick) > 16) std::abort();
    if (frmRegist.UserIdCheck(typed).size() > 16 || frmRegist.PWDCheck(typed).size() > 16) std::abort();
    return 0;
}
