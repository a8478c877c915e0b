// The registration window shown on the test display (Xvfb), the network
// object on a fake socket, the modal tip window answered as it appears, and
// the registration requests read back field by field.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionFixture.h"
#include "TipCatcher.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/frmRegist.h"
#include "hall/windows/FrmShowTip.h"
#include "platform/forms/FormsFixture.h"

class RegistFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_TRUE(forms_test::StartToolkit()) << "no display: run the tests under Xvfb (scripts/test.sh)";
        Connect();
        frmRegist.CapsLockKeyState = [this] { return capsState; };
        frmRegist.Form().Show();
        frmRegist.InitData();
        // The window has the keyboard, as a desktop gives it to a window just
        // opened: its boxes' focus handlers run.
        forms_test::Activate(frmRegist.Form());
        forms_test::Settle();
    }
    void TearDown() override {
        frmRegist.Unload();
        FrmShowTip.Unload();
        while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    }

    frmRegistForm& W() { return frmRegist; }
    // The window reset, and nothing shown, sent or kept for the next case.
    void Fresh() {
        frmRegist.InitData();
        tips.clear();
        socket->sent.clear();
        strRegistInfo = {};
    }
    forms::TextBox& Box(int i) { return *frmRegist.TextBoxs[i]; }
    std::string& State(int i) { return frmRegist.TextBoxs[i]->Tag; }
    // The mark beside a row: 0 hidden, else the picture shown.
    int MarkOf(int i) { return frmRegist.Pictures[i]->Visible() ? frmRegist.PictureOf(frmRegist.Pictures[i]) : 0; }
    int SubmitFace() { return frmRegist.PictureOf(frmRegist.Buttons[4]); }

    // Fills the boxes as typed (their filters run).
    void Fill(const std::string& account, const std::string& nickname, const std::string& password,
              const std::string& confirmation) {
        Box(1).SetText(account);
        Box(2).SetText(nickname);
        Box(4).SetText(password);
        Box(5).SetText(confirmation);
    }

    // A registration request as sent: kind, account, nickname, digest, gender, hall id.
    struct Request {
        int kind = 0;
        std::string account, nickname, digest;
        int gender = 0;
        uint32_t hall = 0;
    };
    static std::string TextField(const std::vector<uint8_t>& b, size_t at, size_t width) {
        std::string s(b.begin() + at, b.begin() + at + width);
        return s.substr(0, s.find('\0'));
    }
    std::vector<Request> Requests() {
        std::vector<Request> out;
        for (const auto& f : SentFrames()) {
            if (f.key != "19/10/14") continue;
            EXPECT_EQ(f.body.size(), 70u);
            if (f.body.size() != 70) continue;
            Request r;
            r.kind = f.body[0];
            r.account = TextField(f.body, 1, 16);
            r.nickname = TextField(f.body, 17, 16);
            r.digest = TextField(f.body, 33, 32);
            r.gender = f.body[65];
            r.hall = f.body[66] | f.body[67] << 8 | f.body[68] << 16 | uint32_t(f.body[69]) << 24;
            out.push_back(r);
        }
        return out;
    }

    int16_t capsState = 0;
    TipCatcher catcher;  // tips are read and closed as the modal window shows them
    std::vector<std::string>& tips = catcher.tips;
};
