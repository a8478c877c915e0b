// The whole hall built from the shipped data set in a temporary program folder
// laid out as the demo run lays it out: start-up, the hall and every pop-up
// window, the controls the hall code addresses, the skin styles and pictures
// the layout and the code name, the stored files, and one frame; the message
// box's text within its borders.
//
// Sections: fixture | build | layout document | skin and pictures | frame | message box
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "StartFixture.h"
#include "app/Mod_EngineOperLoop.h"
#include "app/Mod_GameHall.h"
#include "base/GameGlobals.h"
#include "base/Text.h"
#include "base/mod_RAzozodOz.h"
#include "engine/D3D8.h"
#include "engine/RAzozodOz.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/rooms/Mod_RoomList.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "hall/windows/Mod_CreateForm.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "support/FrameCompare.h"
#include "ui/core/AllocationCounter.h"
#include "support/ShippedData.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modSkin.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

namespace fs = std::filesystem;

// ---- fixture ------------------------------------------------------------------------------------

// The windows the hall builds on first need, by their builders.
const std::pair<const char*, void (*)()> kPopupBuilders[] = {
    {"Create_RoomReclaim", Create_RoomReclaim},   {"Create_LoadDownShow", Create_LoadDownShow},
    {"Create_loadDownQuery", Create_loadDownQuery}, {"Create_LastGameQuery", Create_LastGameQuery},
    {"create_chongzhi", create_chongzhi},         {"create_duihuan", create_duihuan},
};

class ShippedHall : public StartFixture {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        PrepareFolder();
        testing_support::InstallShippedData(folder.path());
        // The two font files, from the installed free faces, as the demo run links them.
        fs::create_directories(folder / "data/fonts");
        fs::create_symlink("/usr/share/fonts/truetype/arphic/uming.ttc", folder / "data/fonts/simsun.ttc");
        fs::create_symlink("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", folder / "data/fonts/simhei.ttf");
        strDataDir = folder.str() + "/data/";
        strIniDir = folder.str() + "/ini/";
        strUserDir = folder.str() + "/user/";
        strLogDir = folder.str() + "/log";
        fs::create_directories(strUserDir);
        fs::create_directories(strLogDir);
        bTrapError = true;
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot(strDataDir + "pic");
        // Background 2 is picked at the build.
        platform::Random::Install(std::make_shared<platform::FakeRandom>(std::initializer_list<double>{0.0}));
    }
    void TearDown() override {
        // Start-up bound the game link's socket; shutdown closes it before the pump goes.
        WinsockGoldS.Close();
        ShutdownEngine();
        engine::SetPictureRoot(previousRoot_);
        strLogDir.clear();
    }

    // Start-up, the hall's windows and every pop-up; each step must succeed
    // without a message box or an error-log line.
    void BuildEverything() {
        ASSERT_TRUE(StartEngine());
        ASSERT_TRUE(InitD3D());
        ASSERT_TRUE(InitHall());
        ASSERT_TRUE(objLayoutRoot) << "the layout document did not load";
        ASSERT_TRUE(CreateHallForms());
        for (const auto& [name, build] : kPopupBuilders) build();
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        EXPECT_EQ(ErrorLog(), "");
    }

    // The hall shown after the build, the pointer resting on the background over no control.
    void HallAtRest() {
        BuildEverything();
        ShowRoom();
        lngMouseX = 260;
        lngMouseY = 712;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& m : box->Texts) out.push_back(m.Text);
        return out;
    }
    std::string ErrorLog() const { return testing_support::ReadFileBytes(fs::path(strLogDir) / "log.corvanalog"); }
    std::string Source(const std::string& name) const {
        return testing_support::ReadFileBytes(testing_support::SourceDataFolder() / "UI" / name);
    }

    std::string previousRoot_;
};

FormInfo& Window(int16_t index) { return FormTable.at(static_cast<size_t>(index)); }

// ---- build ------------------------------------------------------------------------------------

TEST_F(ShippedHall, EveryWindowIsBuiltWithEveryControlTheHallAddresses) {
    BuildEverything();

    // Window, then per class the highest index the hall code reaches (from 1).
    struct Addressed {
        const char* window;
        int16_t index;
        size_t buttons, labels, pictures, textBoxes, listBoxes, comboBoxes, progressBars, banners;
    } table[] = {
        {"大厅", FormIndexHall, 13, 21, 16, 0, 1, 0, 0, 1},
        {"提示框 (exit question)", FormIndexExitQuery, 3, 1, 0, 0, 0, 0, 0, 0},
        {"商城", FormIndexShop, 32, 10, 9, 9, 0, 0, 0, 1},
        {"仓库", FormIndexWarehouse, 3, 1, 12, 0, 0, 0, 0, 1},
        {"抽奖", FormIndexPrize, 2, 0, 14, 0, 0, 0, 0, 0},
        {"提示框 (message box)", FormIndexMsg, 3, 1, 0, 0, 0, 0, 0, 0},
        {"换肤", FormIndexPiFu, 7, 0, 0, 0, 0, 1, 0, 0},
        {"回收", FormIndexReclaim, 23, 12, 6, 6, 0, 0, 0, 1},
        {"下载框", FormIndexLoadDownShow, 1, 1, 0, 0, 0, 0, 1, 0},
        {"提示框 (download question)", FormIndexLoadDownQuery, 3, 1, 0, 0, 0, 0, 0, 0},
        {"提示框 (last game)", FormIndexLastGameQuery, 3, 1, 0, 0, 0, 0, 0, 0},
        {"提示框 (recharge)", FormIndexChongzhi, 3, 1, 0, 0, 0, 0, 0, 0},
        {"提示框 (exchange)", FormIndexDuihuan, 3, 1, 0, 0, 0, 0, 0, 0},
        {"上框", FormIndexBianKuangTop, 3, 1, 0, 0, 0, 0, 0, 0},
        {"左框", FormIndexBianKuangLeft, 0, 0, 0, 0, 0, 0, 0, 0},
        {"右框", FormIndexBianKuangRight, 0, 0, 0, 0, 0, 0, 0, 0},
        {"下框", FormIndexBianKuangBottom, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    std::set<int16_t> distinct;
    for (const Addressed& a : table) {
        SCOPED_TRACE(a.window);
        ASSERT_GT(a.index, 0);
        distinct.insert(a.index);
        const FormInfo& w = Window(a.index);
        // Each array holds element 0 and exactly the controls the layout announces.
        EXPECT_EQ(w.Buttons.size(), a.buttons + 1);
        EXPECT_EQ(w.Labels.size(), a.labels + 1);
        EXPECT_EQ(w.Pictures.size(), a.pictures + 1);
        EXPECT_EQ(w.TextBoxs.size(), a.textBoxes + 1);
        EXPECT_EQ(w.ListBoxs.size(), a.listBoxes + 1);
        EXPECT_EQ(w.ComboBoxs.size(), a.comboBoxes + 1);
        EXPECT_EQ(w.ProgressBars.size(), a.progressBars + 1);
        EXPECT_EQ(w.Louvers.size(), a.banners + 1);
        // Every button has its face: a skin that was not found leaves it 0 wide.
        for (size_t i = 1; i < w.Buttons.size(); ++i) {
            EXPECT_GT(w.Buttons[i]->Width(), 0) << "button " << i;
            EXPECT_EQ(w.Buttons[i]->SkinName(), "Lumvex") << "button " << i;
        }
    }
    EXPECT_EQ(distinct.size(), std::size(table));
    EXPECT_EQ(FormCount, static_cast<int16_t>(std::size(table)));

    // Built hidden; only the strips are shown, and the hall waits for the login reply.
    for (const Addressed& a : table) {
        const bool strip = a.index == FormIndexBianKuangLeft || a.index == FormIndexBianKuangTop ||
                           a.index == FormIndexBianKuangRight || a.index == FormIndexBianKuangBottom;
        EXPECT_EQ(Window(a.index).Form->Visible(), strip) << a.window;
    }
    // The hall covers the scene and stays put; the strips frame it.
    const UI_clsForm& hall = *Window(FormIndexHall).Form;
    EXPECT_EQ(hall.Left(), 0);
    EXPECT_EQ(hall.Top(), 0);
    EXPECT_EQ(hall.Width(), 1024);
    EXPECT_EQ(hall.Height(), 728);
    EXPECT_FALSE(hall.canmove);
}

TEST_F(ShippedHall, WindowsLieInTheSceneControlsInTheirWindowsAndNoTwoButtonsOverlap) {
    BuildEverything();
    for (int16_t w = 1; w <= FormCount; ++w) {
        const FormInfo& info = Window(w);
        const UI_clsForm& form = *info.Form;
        SCOPED_TRACE("window " + std::to_string(w) + " " + form.caption);
        // Every window opens inside the scene, where the player can reach it.
        EXPECT_TRUE(form.Left() >= 0 && form.Top() >= 0 && form.Left() + form.Width() <= 1024 &&
                    form.Top() + form.Height() <= 728);
        const auto& b = info.Buttons;
        // Hit tests take both edges, so touching buttons would share a column of pixels.
        for (size_t i = 1; i < b.size(); ++i)
            for (size_t j = i + 1; j < b.size(); ++j) {
                const bool apart = b[i]->Left() + b[i]->Width() < b[j]->Left() ||
                                   b[j]->Left() + b[j]->Width() < b[i]->Left() ||
                                   b[i]->Top() + b[i]->Height() < b[j]->Top() ||
                                   b[j]->Top() + b[j]->Height() < b[i]->Top();
                EXPECT_TRUE(apart) << "buttons " << i << " and " << j;
            }
        const auto inside = [&](float l, float t, float width, float height) {
            return l >= form.Left() && t >= form.Top() && l + width <= form.Left() + form.Width() &&
                   t + height <= form.Top() + form.Height();
        };
        for (size_t i = 1; i < b.size(); ++i)
            EXPECT_TRUE(inside(b[i]->Left(), b[i]->Top(), b[i]->Width(), b[i]->Height())) << "button " << i;
        for (size_t i = 1; i < info.Pictures.size(); ++i) {
            const UI_clsPicture& p = *info.Pictures[i];
            EXPECT_TRUE(inside(p.Left(), p.Top(), p.Width(), p.Height())) << "picture " << i;
        }
        for (size_t i = 1; i < info.Labels.size(); ++i) {
            const UI_clsLabel& l = *info.Labels[i];
            EXPECT_TRUE(inside(l.Left(), l.Top(), l.Width(), l.Height())) << "label " << i;
        }
    }
}

TEST_F(ShippedHall, APressOnAGameIconSelectsThatIcon) {
    BuildEverything();
    Window(FormIndexHall).Form->Visible(true);
    ShowSubRoomList(1);  // the first category's rooms
    int shown = 0;
    for (int16_t k = 5; k <= 16; ++k) {
        const UI_clsPicture& p = *Window(FormIndexHall).Pictures[static_cast<size_t>(k)];
        if (!p.Visible) continue;
        ++shown;
        // Nothing the layout puts under the icons may take the press first.
        EXPECT_EQ(TheSelect(p.Left() + p.Width() / 2, p.Top() + p.Height() / 2),
                  std::to_string(FormIndexHall) + "_Picture" + std::to_string(k));
    }
    EXPECT_GT(shown, 0);
}

// ---- layout document ------------------------------------------------------------------------

// The decoded layout, as the hall reads it.
pugi::xml_document LayoutDocument(const std::string& dataDir) {
    pugi::xml_document doc;
    const std::string text = ReadBase64Text(dataDir + "UI/Lumvex.xml");
    EXPECT_TRUE(doc.load_string(text.c_str()));
    return doc;
}

const char* const kKindTags[] = {"Btn", "Lab", "Pic", "Pro", "Tex", "Lis", "Tre", "Ani", "Com", "For", "Lie", "Sub", "Sli"};

TEST_F(ShippedHall, StoredFilesDecodeToTheirSourcesAndEveryCountedElementIsThere) {
    // The stored files are the readable sources, word for word.
    for (const char* name : {"Lumvex", "Skin"}) {
        const std::string stored = strDataDir + "UI/" + name + ".xml";
        EXPECT_EQ(ReadBase64Text(stored), Source(std::string(name) + ".src.xml")) << name;
    }

    const pugi::xml_document doc = LayoutDocument(strDataDir);
    const std::map<std::string, std::string> counts = {
        {"大厅", "13,21,16,0,0,1"}, {"提示框", "3,1"},     {"商城", "32,10,9,0,9"},
        {"仓库", "3,1,12"},         {"抽奖", "2,0,14"},    {"换肤", "7,0,0,0,0,0,0,0,1"},
        {"回收", "23,12,6,0,6"},    {"下载框", "1,1,0,1"}, {"左框", "0,0"},
        {"右框", "0,0"},            {"下框", "0,0"},       {"上框", "3,1"},
    };
    size_t windows = 0;
    for (const pugi::xml_node window : doc.document_element().children()) {
        if (window.type() != pugi::node_element) continue;
        ++windows;
        const std::string name = window.name();
        SCOPED_TRACE(name);
        ASSERT_TRUE(counts.count(name)) << "a window the hall never builds";
        // The number reader skips line breaks; the text ends with the one before the first control.
        std::string text = window.text().get();
        std::erase_if(text, [](char c) { return c == '\n' || c == '\r' || c == ' '; });
        EXPECT_EQ(text, counts.at(name));
        // Every announced element exists (an absent one would be built from its
        // neighbour's attributes), and no element lies beyond the counts.
        const std::vector<std::string> parts = text::Split(text, ",");
        std::set<std::string> announced;
        for (size_t k = 0; k < parts.size() && k < std::size(kKindTags); ++k)
            for (int n = 1; n <= std::stoi(parts[k]); ++n) announced.insert(kKindTags[k] + std::to_string(n));
        for (const std::string& element : announced) EXPECT_TRUE(window.child(element.c_str())) << element;
        for (const pugi::xml_node control : window.children())
            if (control.type() == pugi::node_element) {
                EXPECT_TRUE(announced.count(control.name())) << control.name();
            }
    }
    EXPECT_EQ(windows, counts.size());
}

// ---- skin and pictures ----------------------------------------------------------------------

TEST_F(ShippedHall, EveryStyleAndPictureNamedExists) {
    ASSERT_TRUE(StartEngine());
    ASSERT_TRUE(InitD3D());
    ASSERT_TRUE(InitHall());

    // Styles: what the layout names, by kind, plus the button styles the code names.
    struct Named {
        SkinKind kind;
        std::string style, where;
    };
    std::vector<Named> named;
    for (const char* code : {"最大化", "还原", "确定", "下载", "是", "否"}) named.push_back({SkinKind::Buttons, code, "code"});
    // Pictures: the code's own, then what the layout names ("UseRes:kind:id"), with the size it gives.
    struct Picture {
        int32_t kind, id;
        int32_t w = 0, h = 0;  // 0: any size
        std::string where;
    };
    std::vector<Picture> pictures = {{2, 1, 0, 0, "skin"},       {2, 2, 1024, 728, "background"},
                                     {2, 3, 1024, 728, "background"}, {2, 4, 1024, 728, "background"},
                                     {2, 12, 0, 0, "digits"},    {2, 14, 0, 0, "download box"},
                                     {2, 15, 0, 0, "heads"},     {2, 23, 0, 0, "goods"}};
    const pugi::xml_document doc = LayoutDocument(strDataDir);
    for (const pugi::xml_node window : doc.document_element().children()) {
        if (window.type() != pugi::node_element) continue;
        const auto visit = [&](const pugi::xml_node e) {
            const std::string where = std::string(window.name()) + "/" + e.name();
            const auto attr = [&](const char* a) { return std::string(e.attribute(a).value()); };
            const std::string tag = e == window ? std::string() : std::string(e.name()).substr(0, 3);
            if (e.attribute("SN") && !attr("SN").empty()) {
                EXPECT_EQ(attr("SN"), "Lumvex") << where;
            }
            if (e == window && !attr("SN").empty()) named.push_back({SkinKind::Forms, attr("FSN"), where});
            if (tag == "Btn") named.push_back({SkinKind::Buttons, attr("BSN"), where});
            if (tag == "Com") {
                named.push_back({SkinKind::ComBoxs, attr("CBN"), where});
                named.push_back({SkinKind::Buttons, attr("DBN"), where});
                named.push_back({SkinKind::Others, attr("LBN"), where});
            }
            if (tag == "Lis" && !attr("CBN").empty()) named.push_back({SkinKind::Others, attr("CBN"), where});
            if (tag == "Pro") named.push_back({SkinKind::ProgressBars, attr("PBN"), where});
            if (tag == "Sub") named.push_back({SkinKind::Others, attr("SFN"), where});
            for (const char* part : {"SB_Up", "SB_Down", "SB_Roll", "SB_Slot"})
                if (e.attribute(part)) named.push_back({SkinKind::Buttons, attr(part), where});
            const std::string source = e.attribute("Pic") ? attr("Pic") : attr("RES");
            if (source.find("UseRes") != std::string::npos) {
                const std::vector<std::string> p = text::Split(source, ":");
                ASSERT_GE(p.size(), 3u) << where;
                pictures.push_back({std::stoi(p[1]), std::stoi(p[2]), e.attribute("W").as_int(), e.attribute("H").as_int(), where});
            } else {
                EXPECT_FALSE(e.attribute("Pic")) << where << ": a picture outside the store";
            }
        };
        visit(window);
        for (const pugi::xml_node e : window.children())
            if (e.type() == pugi::node_element) visit(e);
    }

    for (const Named& n : named) {
        SCOPED_TRACE(n.where + ": " + n.style);
        const SkinStyle* style = FindSkinStyle("Lumvex", n.kind, n.style);
        ASSERT_NE(style, nullptr);
        // A piece left out of the skin picture would draw nothing.
        const bool textured = n.kind == SkinKind::Buttons || n.kind == SkinKind::ProgressBars;
        EXPECT_TRUE(textured ? static_cast<bool>(style->Texture[0]) : static_cast<bool>(style->Piece[0]));
    }
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.where + ": picture " + std::to_string(p.kind) + "/" + std::to_string(p.id));
        const EnginePicture pic = GetPictureRaw(p.kind, p.id);
        ASSERT_GE(pic.FrameCount, 1);
        ASSERT_FALSE(pic.Width.empty());
        // The stand-by frame is 1 x 1.
        EXPECT_GT(pic.Width[0] * pic.Height[0], 1.0f);
        if (p.w > 0) {
            EXPECT_EQ(pic.Width[0], static_cast<float>(p.w));
            EXPECT_EQ(pic.Height[0], static_cast<float>(p.h));
        }
    }
    EXPECT_EQ(ErrorLog(), "");
}

// ---- frame --------------------------------------------------------------------------------------

uint32_t PngPixel(const fs::path& file, int32_t x, int32_t y) {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;
    EXPECT_TRUE(testing_support::ReadPng(file, w, h, px)) << file;
    return x < w && y < h ? px[static_cast<size_t>(y) * w + x] : 0;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// One frame drawn, as its pixels.
std::vector<uint32_t> Frame() {
    UIRender();
    return UIDevice->ReadPixels();
}

// Pixels that differ between two frames, inside and outside a rectangle.
struct Difference {
    int inside = 0, outside = 0;
};
Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x, int y, int w, int h) {
    Difference d;
    for (int py = 0; py < 728; ++py)
        for (int px = 0; px < 1024; ++px) {
            const size_t i = static_cast<size_t>(py) * 1024 + px;
            if (a[i] == b[i]) continue;
            (px >= x && px < x + w && py >= y && py < y + h ? d.inside : d.outside)++;
        }
    return d;
}

TEST_F(ShippedHall, OneFrameShowsTheHallAndNothingOfTheHiddenPopups) {
    HallAtRest();
    const std::vector<uint32_t> shown = Frame();
    ASSERT_EQ(shown.size(), 1024u * 728u);
    const auto at = [&](const std::vector<uint32_t>& f, int x, int y) { return f[static_cast<size_t>(y) * 1024 + x]; };

    // The background picked at the build (2), where no panel or control lies.
    for (const auto& [x, y] : {std::pair{260, 400}, std::pair{600, 712}})
        EXPECT_TRUE(Near(at(shown, x, y), PngPixel(folder / "data/pic/2/2.png", x, y), 2)) << x << "," << y;

    // The top strip's close button shows its normal face.
    const UI_clsButton& close = *Window(FormIndexBianKuangTop).Buttons[1];
    const SkinButtonStyle* face = FindSkinButtonStyle("Lumvex", "关闭");
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->Texture[0]);
    const int32_t fw = face->Texture[0]->Width();
    for (const auto& [x, y] : {std::pair{3, 10}, std::pair{fw / 2, 10}})
        EXPECT_TRUE(Near(at(shown, static_cast<int>(close.Left()) + x, static_cast<int>(close.Top()) + y),
                         face->Texture[0]->Pixels()[static_cast<size_t>(y) * fw + x], 2))
            << x << "," << y;

    // A label's text: hiding hall label 2 ("昵称：") changes its rectangle and nothing else.
    UI_clsLabel& nick = *Window(FormIndexHall).Labels[2];
    ASSERT_EQ(nick.caption(), "昵称：");
    nick.Visible = false;
    const std::vector<uint32_t> noLabel = Frame();
    nick.Visible = true;
    const Difference text = Compare(shown, noLabel, static_cast<int>(nick.Left()), static_cast<int>(nick.Top()),
                                    static_cast<int>(nick.Width()), static_cast<int>(nick.Height()));
    EXPECT_GT(text.inside, 20);
    EXPECT_EQ(text.outside, 0);

    // The hidden pop-ups draw nothing: the frame equals one without them in the stack.
    const std::vector<int16_t> stack = FormZOrder;
    const std::set<int16_t> kept = {FormIndexHall, FormIndexBianKuangLeft, FormIndexBianKuangTop,
                                    FormIndexBianKuangRight, FormIndexBianKuangBottom};
    std::vector<int16_t> bare;
    for (int16_t w : stack)
        if (kept.count(w)) bare.push_back(w);
    ASSERT_EQ(bare.size(), kept.size());
    FormZOrder = bare;
    const std::vector<uint32_t> withoutPopups = Frame();
    FormZOrder = stack;
    EXPECT_EQ(Compare(shown, withoutPopups, 0, 0, 0, 0).outside, 0);

    // ... which the comparison would see: the shop shown draws over its own rectangle only.
    UI_clsForm& shop = *Window(FormIndexShop).Form;
    shop.Visible(true);
    const std::vector<uint32_t> withShop = Frame();
    const Difference d = Compare(shown, withShop, shop.Left(), shop.Top(), shop.Width(), shop.Height());
    EXPECT_GT(d.inside, shop.Width() * shop.Height() / 2);
    EXPECT_EQ(d.outside, 0);
    EXPECT_EQ(ErrorLog(), "");
}

// The whole hall frame with the shop shown, against its reference picture:
// what the probes above leave out (panels, icons, texts, the shop's cells).
TEST_F(ShippedHall, TheHallWithTheShopMatchesItsReference) {
    HallAtRest();
    Window(FormIndexShop).Form->Visible(true);
    UIRender();
    EXPECT_TRUE(testing_support::FrameMatchesReference(*UIDevice, "app/references/hall_shop.png", 3));
    EXPECT_EQ(ErrorLog(), "");
}

// The frame loop's whole hall frame, once the hall is drawn: input dispatch,
// the timers, the connection duty, the render and the present allocate
// nothing while nothing changes, with the shop and the warehouse shown too.
TEST_F(ShippedHall, AnUnchangedHallFrameAllocatesNothing) {
    HallAtRest();
    Window(FormIndexShop).Form->Visible(true);
    Window(FormIndexWarehouse).Form->Visible(true);
    for (int i = 0; i < 3; ++i) HallFrame();
    const long before = AllocationCount();
    HallFrame();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(ErrorLog(), "");
}

// ---- message box ------------------------------------------------------------------------------

// A server text of about `bytes` bytes on the wire (GBK), mixing Chinese,
// Latin letters and digits; `lead` starts it.
std::string ServerText(const std::string& lead, int bytes) {
    std::string text = lead;
    while (platform::GbkByteLength(text) < bytes) text += "系统公告 Notice 2026，欢迎来到游戏大厅！";
    return text;
}

// Every pixel the box's text draws lies inside the frame's edge pieces (its
// gold borders): a notice of one long sentence, a server text cut to the six
// lines the box holds, and narrow Latin text, which takes more characters to
// a line. The whole frame with the first notice matches its reference.
TEST_F(ShippedHall, TheMessageBoxDrawsItsTextInsideItsBorders) {
    HallAtRest();
    const SkinStyle* edges = FindSkinStyle("Lumvex", SkinKind::Forms, "窗口");
    ASSERT_NE(edges, nullptr);
    const UI_clsForm& box = *Window(FormIndexMsg).Form;
    UI_clsLabel& label = *Window(FormIndexMsg).Labels[1];
    std::string latin;
    while (latin.size() < 3000) latin += "little lilies fill 1111 ";
    const struct {
        const char* name;
        std::string text;
        int16_t lineBreaks;
    } cases[] = {
        {"in a game", "您已经在游戏中，请先退出正在进行的游戏，再开始新游戏！", 1},
        {"3,000 bytes", ServerText("", 3000), 5},
        {"narrow Latin", latin, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowRoomMsg(c.text);
        ASSERT_TRUE(box.Visible());
        EXPECT_EQ(label.iLineNum(), c.lineBreaks);
        const std::vector<uint32_t> shown = Frame();
        label.Visible = false;
        const std::vector<uint32_t> bare = Frame();
        label.Visible = true;
        const int left = box.Left() + edges->Width[4], top = box.Top() + edges->Height[2];
        const int right = box.Left() + box.Width() - edges->Width[6];
        const int bottom = box.Top() + box.Height() - edges->Height[8];
        const Difference d = Compare(shown, bare, left, top, right - left, bottom - top);
        EXPECT_GT(d.inside, 100 * (c.lineBreaks + 1));
        EXPECT_EQ(d.outside, 0);
    }
    ShowRoomMsg(cases[0].text);
    UIRender();
    EXPECT_TRUE(testing_support::FrameMatchesReference(*UIDevice, "app/references/hall_message_box.png", 3));
    EXPECT_EQ(ErrorLog(), "");
}

// A burst of server pop-ups of 8 KB each: every pop-up builds no more textures
// than the six lines the box shows, and no textures pile up: those of the
// pop-up before are gone once the next one has been drawn.
TEST_F(ShippedHall, EachLongPopUpBuildsOnlyTheLinesTheBoxShows) {
    BuildEverything();
    ShowRoom();
    const UI_clsLabel& label = *Window(FormIndexMsg).Labels[1];
    const std::string texts[] = {ServerText("第一条：", 8192), ServerText("第二条：", 8192)};
    // Textures are numbered as they are made: a probe's number tells how many came before it.
    const auto serial = [] {
        return D3DXCreateTexture(UIDevice, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)->Serial();
    };
    std::vector<std::weak_ptr<Direct3DTexture8>> previous;
    for (int i = 0; i < 200; ++i) {
        const uint64_t before = serial();
        std::vector<std::string> pop{texts[i % 2]};
        HallPopForm(pop);
        const uint64_t built = serial() - before - 1;
        UIRender();
        JE_EndRender();
        std::vector<std::weak_ptr<Direct3DTexture8>> held;
        for (const LabelRun& r : label.Runs())
            if (r.Texture) held.push_back(r.Texture);
        ASSERT_EQ(label.iLineNum(), 5) << i;
        ASSERT_LE(built, 6u) << i;
        ASSERT_LE(held.size(), 6u) << i;
        for (const auto& t : previous) ASSERT_TRUE(t.expired()) << i;
        previous = std::move(held);
    }
    EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
