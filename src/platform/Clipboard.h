// The system clipboard in plain text (UTF-8).
#pragma once

#include <memory>
#include <string>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void Clear() = 0;
    // False when the clipboard refused the text.
    virtual bool SetText(const std::string& text) = 0;
    // The text on the clipboard; "" when it holds none.
    virtual std::string GetText() = 0;

    static Clipboard& Current();
    static void Install(std::shared_ptr<Clipboard> clipboard);
};

// SDL's clipboard (the desktop's, or SDL's own store where the video driver
// has none, as under the dummy driver).
class SdlClipboard : public Clipboard {
public:
    void Clear() override;
    bool SetText(const std::string& text) override;
    std::string GetText() override;
};

// A clipboard in memory (tests).
class FakeClipboard : public Clipboard {
public:
    void Clear() override {
        Text.clear();
        ++Clears;
    }
    bool SetText(const std::string& text) override {
        Text = text;
        ++Sets;
        return true;
    }
    std::string GetText() override { return Text; }

    std::string Text;
    int Clears = 0, Sets = 0;
};

}  // namespace platform
