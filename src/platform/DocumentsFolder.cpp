/*
 * Finds the user's documents folder from the XDG_DOCUMENTS_DIR variable, else that key in
 * user-dirs.dirs under XDG_CONFIG_HOME or $HOME/.config, else $HOME/Documents, with trailing
 * slashes dropped.
 */
#include "platform/DocumentsFolder.h"

#include "platform/IniProfile.h"
#include "platform/Injectable.h"

#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

DocumentsFolder& DocumentsFolder::Current() { return CurrentService<DocumentsFolder, XdgDocumentsFolder>(); }

void DocumentsFolder::Install(std::shared_ptr<DocumentsFolder> service) { InstalledService<DocumentsFolder>() = std::move(service); }

std::string DocumentsDirFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream in(text);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        // Leading blanks are skipped, blank and '#' lines ignored, and the first matching line
        // wins.
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] == '#' || line.compare(p, key.size(), key) != 0) continue;
        std::string v = line.substr(p + key.size());
        while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.pop_back();
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs"; other values pass through
        // unexpanded.
        if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
        return v;
    }
    return "";
}

std::string XdgDocumentsFolder::Path() {
    const std::string home = Env("HOME");
    std::string dir = Env("XDG_DOCUMENTS_DIR");
    if (dir.empty()) {
        std::string config = Env("XDG_CONFIG_HOME");
        if (config.empty() && !home.empty()) config = home + "/.config";
        if (!config.empty()) {
            std::string text;
            // ReadWholeFile clears the text on a missing or unreadable file, so the parse then
            // yields "".
            ReadWholeFile(config + "/user-dirs.dirs", text);
            dir = DocumentsDirFromUserDirs(text, home);
        }
    }
    // With HOME unset too the result stays "", and the following trim leaves a lone "/" as it is.
    if (dir.empty() && !home.empty()) dir = home + "/Documents";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace platform
