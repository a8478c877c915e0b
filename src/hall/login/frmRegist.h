// The registration window. For now its word filter and its unloading.
#pragma once

#include <string>

class frmRegistForm {
public:
    // Loads the registration word filter (fList.ini) into strFilterWords.
    void ReadFuckWords();
    void Unload() { Loaded = false; }
    bool Loaded = false;
    bool Visible = false;
    std::string Tag;
};

extern frmRegistForm frmRegist;
// The registration word filter's words, one a line.
extern std::string strFilterWords;
