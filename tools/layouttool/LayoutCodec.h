// The stored form of the layout document and the skin description: the XML
// text in code page 936, base64 with "=" padding, CR LF after every 76
// characters. Encoding checks what the hall would otherwise misread.
#pragma once

#include <string>
#include <string_view>

namespace layouttool {

struct Encoded {
    bool ok = false;
    std::string stored;  // the file's content when ok
    std::string error;   // why not, naming the line
};

// Base64 of the bytes, lines of 76 characters each ending in CR LF.
std::string Base64Lines(std::string_view bytes);

// A readable UTF-8 XML text to its stored form. Refuses a text that does not
// parse and a character that code page 936 cannot hold (the hall would read
// "?" in its place).
Encoded Encode(std::string_view utf8Xml);

// A stored file's content as the hall reads it, in UTF-8.
std::string Decode(std::string_view stored);

}  // namespace layouttool
