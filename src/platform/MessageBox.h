// Modal message box with one OK button.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Shows the text and waits for OK.
    virtual void Show(const std::string& text, const std::string& title) = 0;

    static MessageBox& Current();
    static void Install(std::shared_ptr<MessageBox> box);
};

// SDL's simple message box; the text also goes to standard error so that a
// run without a display still tells why it stopped.
class SdlMessageBox : public MessageBox {
public:
    void Show(const std::string& text, const std::string& title) override;
};

// Records the texts (tests).
class FakeMessageBox : public MessageBox {
public:
    struct Shown {
        std::string Text, Title;
    };
    void Show(const std::string& text, const std::string& title) override { Texts.push_back({text, title}); }
    std::vector<Shown> Texts;
};

// Shorthand for MessageBox::Current().Show; a box without a title gets the
// program's title.
void MsgBox(const std::string& text, const std::string& title);

// The program's title (set once at start-up; empty until then).
void SetProgramTitle(const std::string& title);

}  // namespace platform
