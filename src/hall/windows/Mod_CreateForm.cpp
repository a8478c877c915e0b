#include "hall/windows/Mod_CreateForm.h"

#include <cstdint>
#include <functional>
#include <string>

#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "base/clsOperXML.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_FormLayout.h"

namespace {

constexpr const char* kModule = "Mod_CreateForm";

// The steps of one builder, each trapped on its own: a failing step is logged
// under the builder's name and the next one runs. When the layout has no such
// window there is nothing to adjust: the steps would land on element 0 of the
// window table, whose controls are drawn beneath every window.
class Builder {
public:
    Builder(const char* procedure, const char* layoutName, int16_t& index, bool traced = true)
        : procedure_(procedure), index_(index) {
        if (traced) TraceEnter(procedure, "无");
        TrapStep(procedure_, kModule, [&] { index_ = CreateFormFromXML(layoutName, objLayoutRoot, 0); });
        Step([&] { Form().Visible(false); });
    }

    void Step(const std::function<void()>& step) const {
        if (index_ > 0) TrapStep(procedure_, kModule, step);
    }

    FormInfo& Info() const { return At(FormTable, index_); }
    UI_clsForm& Form() const { return *Info().Form; }
    UI_clsButton& Button(int16_t i) const { return *At(Info().Buttons, i); }
    UI_clsLabel& Label(int16_t i) const { return *At(Info().Labels, i); }
    int16_t Index() const { return index_; }

    // Gives button `target` the style `style` of the skin button `from` was built from.
    void Reskin(int16_t target, int16_t from, const char* style) const {
        Step([&] { Button(target).CreateFromSkin(Button(from).SkinName(), style); });
    }
    void Show(int16_t button, bool shown) const {
        Step([&] { Button(button).Visible = shown; });
        Step([&] { Button(button).Enabled(shown); });
    }

private:
    const char* procedure_;
    int16_t& index_;
};

// A notice with the one button 2 "确定" style from button 1's skin.
void BuildNotice(const char* procedure, int16_t& index) {
    const Builder b(procedure, "提示框", index);
    b.Step([&] { b.Label(1).caption(""); });
    b.Reskin(2, 1, "确定");
    b.Show(1, false);
    b.Show(3, false);
}

void BuildStrip(const char* procedure, const char* layoutName, int16_t& index) {
    const Builder b(procedure, layoutName, index, false);
    b.Step([&] { b.Form().canmove = false; });
}

}  // namespace

void Create_RoomReclaim() {
    const Builder b("Create_RoomReclaim", "回收", FormIndexReclaim);
    b.Step([&] { b.Button(3).State(kButtonLatched); });
    b.Step([&] { b.Form().Tag.assign(1, '1'); });  // the page number the reclaim page reads
    b.Step([&] { layout::CreateBanner(layout::Banner::Reclaim, b.Index()); });
}

void Create_LoadDownShow() { const Builder b("Create_LoadDownShow", "下载框", FormIndexLoadDownShow); }

void Create_loadDownQuery() {
    const Builder b("Create_loadDownQuery", "提示框", FormIndexLoadDownQuery);
    b.Step([&] { b.Label(1).caption(""); });
    b.Show(2, false);
    b.Reskin(1, 2, "下载");
    b.Show(1, true);
}

void Create_LastGameQuery() {
    const Builder b("Create_LastGameQuery", "提示框", FormIndexLastGameQuery);
    b.Step([&] { b.Label(1).Left(static_cast<float>(b.Form().Left()) + 16); });
    b.Step([&] { b.Label(1).Width(260); });
    b.Step([&] { b.Label(1).caption(""); });
    b.Show(2, false);
    b.Reskin(1, 2, "是");
    b.Show(1, true);
    b.Reskin(3, 2, "否");
    b.Show(3, true);
    b.Step([&] { b.Form().Tag.clear(); });
    b.Step([&] { b.Button(1).Tag.clear(); });
    b.Step([&] { b.Button(3).Tag.clear(); });
}

void create_BianKuangLeft() { BuildStrip("create_BianKuangLeft", "左框", FormIndexBianKuangLeft); }
void create_BianKuangTop() { BuildStrip("create_BianKuangTop", "上框", FormIndexBianKuangTop); }
void create_BianKuangRight() { BuildStrip("create_BianKuangRight", "右框", FormIndexBianKuangRight); }
void create_BianKuangBottom() { BuildStrip("create_BianKuangBottom", "下框", FormIndexBianKuangBottom); }

void create_chongzhi() { BuildNotice("create_chongzhi", FormIndexChongzhi); }
void create_duihuan() { BuildNotice("create_duihuan", FormIndexDuihuan); }
