// Layout builder tests: the toolkit on an off-screen target with fake glyphs,
// one skin "S" and readable layout documents.
//
// Skin "S":
//   Forms 1 "F"      three opaque grey pieces 4 x 20 (a window 20 high);
//   Buttons 1 "B"    four faces 20 x 10, caption colour kCaption;
//   Buttons 2..5     "Up", "Down", "Roll", "Slot", 8 x 8 (scroll-bar parts);
//   ProgressBars 1 "P" a 30 x 8 fill;
//   ComBoxs 1 "C"    six pieces 4 x 12 (a box 12 high);
//   Others 1 "O"     three pieces 4 x 4 of kPanel (half transparent red).
#pragma once

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "hall/windows/Mod_Form.h"
#include "ui/core/SkinBitmaps.h"
#include "ui/controls/ControlFixture.h"

class LayoutFixture : public ControlFixture {
protected:
    static constexpr uint32_t kGrey = 0xFF808080u;
    static constexpr uint32_t kPanel = 0x80FF0000u;
    static constexpr int32_t kCaption = static_cast<int32_t>(0xFF123456u);

    void SetUp() override {
        ControlFixture::SetUp();
        Skins.clear();
        Skins.emplace_back();
        SkinInfo& skin = Skins.emplace_back();
        skin.Name = "S";
        skin.Forms[1].Name = "F";
        for (int k = 0; k < 3; ++k) Piece(skin.Forms[1], k, skin_test::Solid(4, 20, kGrey));
        const char* buttons[] = {"B", "Up", "Down", "Roll", "Slot"};
        for (int i = 1; i <= 5; ++i) {
            SkinButtonStyle& s = skin.Buttons[i];
            s.Name = buttons[i - 1];
            const int w = i == 1 ? 20 : 8, h = i == 1 ? 10 : 8;
            for (int k = 0; k < 4; ++k) {
                s.Texture[k] = Solid(w, h, 0xFF000000u | static_cast<uint32_t>(i * 40 + k));
                s.Width[k] = static_cast<int16_t>(w);
                s.Height[k] = static_cast<int16_t>(h);
            }
        }
        skin.Buttons[1].ColorNormal = kCaption;
        skin.ProgressBars[1].Name = "P";
        skin.ProgressBars[1].Texture[0] = Solid(30, 8, 0xFF00FF00u);
        skin.ProgressBars[1].Width[0] = 30;
        skin.ProgressBars[1].Height[0] = 8;
        skin.ComBoxs[1].Name = "C";
        for (int k = 0; k < 6; ++k) Piece(skin.ComBoxs[1], k, skin_test::Solid(4, 12, kGrey));
        skin.Others[1].Name = "O";
        for (int k = 0; k < 3; ++k) Piece(skin.Others[1], k, skin_test::Solid(4, 4, kPanel));
    }

    static void Piece(SkinStyle& s, int k, engine::FiBitmap bmp) {
        s.Width[k] = static_cast<int16_t>(bmp.Width());
        s.Height[k] = static_cast<int16_t>(bmp.Height());
        s.Piece[k] = std::move(bmp);
    }

    static void EmptyTable() {
        FormTable.assign(1, FormInfo{});
        FormZOrder.clear();
        FormCount = 0;
    }

    // Parses a readable document (its root element is "L") and builds its window "W".
    int16_t Build(const std::string& xml, const std::string& window = "W") {
        doc_.reset();
        EXPECT_TRUE(doc_.load_string(xml.c_str())) << xml;
        return CreateFormFromXML(window, doc_.document_element(), 0);
    }
    // A window "W" at (100, 50), 200 x 100, with the counts and control elements given.
    int16_t BuildWindow(const std::string& counts, const std::string& controls) {
        return Build("<L><W X='100' Y='50' W='200' H='100'>" + counts + controls + "</W></L>");
    }

    pugi::xml_document doc_;
};
