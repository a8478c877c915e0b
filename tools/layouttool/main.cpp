// layouttool encode <readable.xml> <stored.xml>
// layouttool decode <stored.xml> [<readable.xml>]
//
// Turns a readable UTF-8 layout or skin description into the stored form the
// hall reads (code page 936, base64), and a stored file back into UTF-8
// exactly as the hall decodes it.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "layouttool/LayoutCodec.h"

namespace {

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out.flush());
}

int Usage() {
    std::cerr << "usage: layouttool encode <readable.xml> <stored.xml>\n"
                 "       layouttool decode <stored.xml> [<readable.xml>]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    std::string input;
    if (!ReadFile(argv[2], input)) {
        std::cerr << "layouttool: cannot read " << argv[2] << "\n";
        return 1;
    }
    if (command == "encode" && argc == 4) {
        const layouttool::Encoded e = layouttool::Encode(input);
        if (!e.ok) {
            std::cerr << argv[2] << ": " << e.error << "\n";
            return 1;
        }
        if (!WriteFile(argv[3], e.stored)) {
            std::cerr << "layouttool: cannot write " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "decode" && (argc == 3 || argc == 4)) {
        const std::string text = layouttool::Decode(input);
        if (text.empty()) std::cerr << argv[2] << ": decodes to nothing\n";
        if (argc == 3) {
            std::cout << text;
            return text.empty() ? 1 : 0;
        }
        if (!WriteFile(argv[3], text)) {
            std::cerr << "layouttool: cannot write " << argv[3] << "\n";
            return 1;
        }
        return text.empty() ? 1 : 0;
    }
    return Usage();
}
