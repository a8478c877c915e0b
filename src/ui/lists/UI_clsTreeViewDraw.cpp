// Tree view: construction, geometry and style properties, drawing, pointer
// handling and teardown.
//
// Sections: helpers | owned objects | properties | drawing | pointer |
//           construction and teardown
#include <cmath>

#include "base/Numbers.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsFont.h"
#include "ui/core/UI_clsInit.h"
#include "ui/lists/MemberStatus.h"
#include "ui/lists/UI_clsTreeView.h"
#include "ui/richtext/UI_clsToolTip.h"

using member_status::Run;

// ---- helpers -------------------------------------------------------------------------------

namespace {

// Packs the four channels through D3DColorARGB and keeps the signed 32-bit form that every colour
// field of the view holds.
int32_t Argb(int a, int r, int g, int b) { return static_cast<int32_t>(D3DColorARGB(a, r, g, b)); }

// Every band and mark line is built from these vertices; only the position and the colour vary
// from call to call.
UIVertex Corner(float x, float y, int32_t colour) { return SetVertex(x, y, 0, 1, colour, 0, 0, 0); }

// Inclusive on all four sides, so a point on the right or bottom edge counts as inside.
bool Contains(const RECT& r, int32_t x, int32_t y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

}  // namespace

// These colours last only until Construct runs. Each of the three Create members calls it and
// replaces them with its translucent defaults.
UI_clsTreeView::UI_clsTreeView() {
    moveColors_[0] = Argb(255, 0, 255, 0);
    moveColors_[1] = Argb(255, 255, 255, 0);
    selectColors_[0] = Argb(255, 0, 0, 255);
    selectColors_[1] = Argb(255, 0, 255, 255);
}

// Releases the font, tooltip and scroll bar through Delete. The status it returns is dropped here.
UI_clsTreeView::~UI_clsTreeView() { Delete(); }

// ---- owned objects ---------------------------------------------------------------------------

UI_clsScrollBar& UI_clsTreeView::ScrollBar() {
    // Made on first use, so any property or Render call that reaches the bar before Create or
    // after Delete gets a fresh object. This class has not called Create on that object.
    if (!scrollBar_) scrollBar_ = std::make_unique<UI_clsScrollBar>();
    return *scrollBar_;
}

UI_clsToolTip& UI_clsTreeView::ToolTip() {
    if (!toolTip_) toolTip_ = std::make_unique<UI_clsToolTip>();
    return *toolTip_;
}

UI_clsFont& UI_clsTreeView::TextFont() {
    if (!font_) font_ = std::make_unique<UI_clsFont>();
    return *font_;
}

// ---- properties ------------------------------------------------------------------------------

// Moves every node's mark, icon and row rectangles, also the cleared ones of
// rows off the screen; an icon rectangle's right and bottom stay 0.
void UI_clsTreeView::ShiftRects(int32_t dx, int32_t dy) {
    // Runs over record 0 as well. The rectangles of rows that are off the screen move too, so they
    // keep the same offset from the view as the rows that are shown.
    for (TreeNode& n : nodes_) {
        for (RECT* r : {&n.MarkRect, &n.RowRect}) {
            r->left += dx;
            r->right += dx;
            r->top += dy;
            r->bottom += dy;
        }
        n.IconRect.left += dx;
        n.IconRect.top += dy;
    }
}

// Moving the view shifts the existing rectangles instead of laying the tree out again. For
// example, Left going from 10 to 30 adds 20 to every x. The row entries are then rebuilt at the
// new coordinates, and the bar is kept just right of the row area.
int32_t UI_clsTreeView::Left(int16_t value) {
    return Run([&] {
        if (value == left_) return;
        ShiftRects(value - left_, 0);
        left_ = value;
        BuildRowEntries();
        ScrollBar().Left(left_ + width_);
    });
}

int32_t UI_clsTreeView::Top(int16_t value) {
    return Run([&] {
        if (value == top_) return;
        ShiftRects(0, value - top_);
        top_ = value;
        BuildRowEntries();
        ScrollBar().Top(top_);
    });
}

// Reports the row area plus the bar, so a value read here and written back to Width(value) leaves
// width_ unchanged.
int16_t UI_clsTreeView::Width() { return static_cast<int16_t>(width_ + ScrollBar().Width()); }

int32_t UI_clsTreeView::Width(int16_t value) {
    return Run([&] {
        const int32_t bar = ScrollBar().Width();
        // With a bar 16 pixels wide, a value of 116 gives a row area of 100. Any value of 16 or
        // less is ignored, as is the current total.
        if (value == width_ + bar || value - bar <= 0) return;
        width_ = static_cast<int16_t>(value - bar);
        // Texts are refitted after the layout because the room each row gives its text has
        // changed.
        LayoutPass();
        FitTexts();
        ScrollBar().Left(left_ + width_);
    });
}

int32_t UI_clsTreeView::Height(int16_t value) {
    return Run([&] {
        if (value == height_) return;
        height_ = value;
        // The visible row count is recomputed first, because LayoutPass and the bar both work from
        // it.
        screenRows_ = RowsThatFit(height_);
        LayoutPass();
        BuildRowEntries();
        ScrollBar().Height(height_);
    });
}

int32_t UI_clsTreeView::iRow_Height(float value) {
    return Run([&] {
        // The value is rounded to a whole pixel with CInt, so a change that rounds to the same
        // height does nothing. For example, 16.4 with a height of 16 changes nothing.
        const int16_t rounded = num::CInt(value);
        if (rounded == rowHeight_) return;
        rowHeight_ = rounded;
        screenRows_ = RowsThatFit(height_);
        LayoutPass();
        BuildRowEntries();
    });
}

int32_t UI_clsTreeView::iDistance_Shrink(float value) {
    return Run([&] {
        // No equality test here, so every call lays the tree out and refits the texts.
        shrink_ = num::CInt(value);
        LayoutPass();
        FitTexts();
    });
}

int32_t UI_clsTreeView::TextColor(int32_t vNewValue) {
    return Run([&] {
        textColor_ = vNewValue;
        // The colour only reaches the text object through rebuilt row entries.
        BuildRowEntries();
    });
}

void UI_clsTreeView::Set_ColorMoveNode(int32_t lngLeftColor, int32_t lngRightColor) {
    moveColors_[0] = lngLeftColor;
    moveColors_[1] = lngRightColor;
}

void UI_clsTreeView::Set_ColorSelectNode(int32_t lngLeftColor, int32_t lngRightColor) {
    selectColors_[0] = lngLeftColor;
    selectColors_[1] = lngRightColor;
}

std::string UI_clsTreeView::ScrollBarName() { return ScrollBar().ScrollBarName(); }
std::string UI_clsTreeView::SkinName() { return ScrollBar().SkinName(); }

// ---- drawing ---------------------------------------------------------------------------------

// Two halves fading from the edge colour at the row area's sides to the
// centre colour in its middle; as an underline, one line along each half's bottom.
void UI_clsTreeView::DrawBand(const TreeNode& node, int32_t edge, int32_t centre, bool underline) {
    // The band reaches one pixel above and two below the row's rectangle. Across, it spans the
    // whole row area whatever the node's indent.
    const auto top = static_cast<float>(node.RowRect.top - 1);
    const auto bottom = static_cast<float>(node.RowRect.bottom + 2);
    const auto left = static_cast<float>(left_);
    // The middle is rounded half to even. A width of 101 gives 50.5, which rounds to 50.
    const auto mid = static_cast<float>(left_ + num::RoundHalfEven(width_ / 2.0));
    const auto right = static_cast<float>(left_ + width_);
    const float halves[2][2] = {{left, mid}, {mid, right}};
    for (int h = 0; h < 2; ++h) {
        // The first half fades from edge to centre and the second from centre back to edge, so the
        // band is strongest in the middle.
        const int32_t c0 = h == 0 ? edge : centre, c1 = h == 0 ? centre : edge;
        const float x0 = halves[h][0], x1 = halves[h][1];
        if (underline) {
            scratch_[0] = Corner(x0, bottom, c0);
            scratch_[1] = Corner(x1, bottom, c1);
            UIDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, scratch_, sizeof(UIVertex));
        } else {
            scratch_[0] = Corner(x0, top, c0);
            scratch_[1] = Corner(x1, top, c1);
            scratch_[2] = Corner(x0, bottom, c0);
            scratch_[3] = Corner(x1, bottom, c1);
            // Two triangles over the four corners fill the half.
            UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, scratch_, sizeof(UIVertex));
        }
    }
}

// An 11 x 11 box at the mark's top-left with a plus (closed) or a minus (open).
void UI_clsTreeView::DrawMark(const TreeNode& node) {
    const auto x = static_cast<float>(node.MarkRect.left), y = static_cast<float>(node.MarkRect.top);
    // Takes flat x,y pairs, four numbers per line, measured from the mark's top-left corner. The
    // count of lines is the size divided by 4.
    auto lines = [&](std::initializer_list<float> xy) {
        const float* p = xy.begin();
        const auto count = static_cast<int32_t>(xy.size() / 4);
        for (int32_t i = 0; i < count * 2; ++i) scratch_[i] = Corner(x + p[2 * i], y + p[2 * i + 1], textColor_);
        UIDevice->DrawPrimitiveUP(D3DPT_LINELIST, count, scratch_, sizeof(UIVertex));
    };
    // The top and bottom edges of the box, at y 1 and y 11. The next call draws its sides at x 0
    // and x 10.
    lines({0, 1, 10, 1, 0, 11, 10, 11});
    lines({0, 1, 0, 11, 10, 1, 10, 11});
    // A closed node adds the vertical stroke from (5,3) to (5,10) to make a plus. An open node
    // gets only the horizontal stroke from (2,6) to (9,6), which makes a minus.
    if (node.State == treeview::kClosed)
        lines({5, 3, 5, 10, 2, 6, 9, 6});
    else
        lines({2, 6, 9, 6});
}

int32_t UI_clsTreeView::Render() {
    return Run([&] {
        // A hidden view does no deferred relink either. Pending changes wait until it is shown.
        if (!visible_) return;
        // Pending node changes are applied here, once, before anything is drawn. The flag is
        // cleared first.
        if (dirty_) {
            dirty_ = false;
            Relink();
            LayoutPass();
            FitTexts();
        }
        if (entryCount_ > 0) TextFont().Render(255);

        const int16_t count = CountNode();
        // Bands and marks need the render flag and a device. The bar and tooltip further down are
        // rendered in every case.
        const bool draw = UIRenderFlag != 0 && UIDevice;
        if (draw) {
            UIDevice->SetTexture(0, nullptr);
            // The hover band goes down first so the selection band lies over it. With effect_
            // non-zero the hover shows only as an underline. A node with EffectMouse set gets
            // neither band.
            if (hovered_ >= 1 && hovered_ <= count && nodes_[static_cast<size_t>(hovered_)].EffectMouse == 0)
                DrawBand(nodes_[static_cast<size_t>(hovered_)], moveColors_[0], moveColors_[1], effect_ != 0);
            if (selected_ >= 1 && selected_ <= count && nodes_[static_cast<size_t>(selected_)].EffectMouse == 0)
                DrawBand(nodes_[static_cast<size_t>(selected_)], selectColors_[0], selectColors_[1], false);
            // A start row of 0 is read as 1. With a start of 3 and 5 screen rows, rows 3 to 7 get
            // marks.
            const int16_t first = startRow_ == 0 ? int16_t{1} : startRow_;
            const int32_t last = first + screenRows_ - 1;
            for (size_t i = 1; i < nodes_.size(); ++i) {
                const TreeNode& n = nodes_[i];
                if (!n.Shown || n.Row < first || n.Row > last) continue;
                // Leaves have no box.
                if (n.State == treeview::kClosed || n.State == treeview::kOpen) DrawMark(n);
            }
        }
        ScrollBar().Render();
        ToolTip().Render();
    });
}

// ---- pointer ---------------------------------------------------------------------------------

int32_t UI_clsTreeView::MouseIn(float sigX, float sigY, bool MouseDown, bool iClick, int16_t& MoveNode) {
    // The result stays kOutside unless the pointer reaches the row area. A run-time error also
    // gives kOutside (see the return).
    int32_t result = treeview::kOutside;
    const int32_t status = Run([&] {
        if (!visible_ || UIRenderFlag == 0) return;
        UI_clsScrollBar& bar = ScrollBar();
        // The bar takes the pointer first, and its value is the first row shown. When that value
        // moves, the rows are placed again and the entries are rebuilt.
        const int16_t before = bar.Value();
        bar.MouseIn(num::CLng(sigX), num::CLng(sigY), iClick, MouseDown);
        startRow_ = bar.Value();
        if (startRow_ != before) {
            ScreenPlacement();
            BuildRowEntries();
        }

        // The wheel works over the row area and the bar column to its right. Clicks, though, count
        // only in the row area, so a pointer over the bar returns kOutside.
        bar.MouseWheel = left_ <= sigX && sigX <= left_ + width_ + bar.Width() && top_ <= sigY && sigY <= top_ + height_;
        if (sigX < left_ || sigX > left_ + width_ || sigY < top_ || sigY > top_ + height_) {
            hovered_ = 0;
            MoveNode = 0;
            return;
        }

        if (startRow_ == 0) startRow_ = 1;
        result = treeview::kInside;
        // A value of -1 means the pointer is inside but over no row. Without a click it is handed
        // back through MoveNode as -1.
        hovered_ = -1;
        // Only rows on the screen take the pointer: the cleared rectangles of
        // the other rows lie at the scene's origin.
        const int32_t lastRow = startRow_ + screenRows_ - 1;
        auto onScreen = [&](const TreeNode& n) { return n.Shown && n.Row >= startRow_ && n.Row <= lastRow; };
        UI_clsToolTip& tip = ToolTip();
        for (size_t i = 1; i < nodes_.size(); ++i) {
            const TreeNode& n = nodes_[i];
            if (!onScreen(n)) continue;
            // Hit from the row's own left edge across width_ pixels, not up to RowRect.right. The
            // first shown row in table order that contains the point wins.
            if (n.RowRect.left <= sigX && sigX <= n.RowRect.left + width_ && n.RowRect.top <= sigY &&
                sigY <= n.RowRect.bottom) {
                hovered_ = static_cast<int16_t>(i);
                break;
            }
        }
        if (hovered_ > 0) {
            const TreeNode& n = nodes_[static_cast<size_t>(hovered_)];
            // Only a cut row gets the tooltip with its full text. During a click the tooltip keeps
            // whatever visibility it had.
            if (n.Cut) {
                tip.text(n.Text);
                tip.Left(static_cast<float>(n.RowRect.left));
                tip.Top(static_cast<float>(n.RowRect.top));
                if (!iClick) tip.Visible = true;
            } else {
                tip.Visible = false;
            }
        } else {
            tip.Visible = false;
        }

        // Hovering alone reports the row and leaves the selection as it is.
        if (!iClick) {
            MoveNode = hovered_;
            return;
        }
        if (hovered_ > 0) {
            selected_ = hovered_;
            result = treeview::kRowClick;
        } else {
            // A click on no row clears the selection.
            selected_ = 0;
        }

        const int16_t x = num::CInt(sigX), y = num::CInt(sigY);
        size_t hit = 0;
        // The first pass tries the marks of all open and closed rows on the screen, and the second
        // tries their whole rows. A click on a mark always toggles, and so does a click anywhere
        // on a parent's row. A leaf never toggles.
        for (int pass = 0; pass < 2 && hit == 0; ++pass)
            for (size_t i = 1; i < nodes_.size() && hit == 0; ++i) {
                const TreeNode& n = nodes_[i];
                if ((n.State != treeview::kClosed && n.State != treeview::kOpen) || !onScreen(n)) continue;
                if (Contains(pass == 0 ? n.MarkRect : n.RowRect, x, y)) hit = i;
            }
        if (hit == 0) {
            MoveNode = hovered_;
            return;
        }

        TreeNode& n = nodes_[hit];
        n.State = n.State == treeview::kClosed ? treeview::kOpen : treeview::kClosed;
        // The row the node's last child takes after opening is found by counting one row per child
        // after the node.
        const int32_t lastChildRow = n.Row + n.ChildCount;
        // For example, with a start of 3, 5 screen rows (last row 7) and a node at row 6 with 3
        // children, the last child would land on row 9. Because 5 rows hold all 4, the bar moves
        // by 4 - (3 + 5 - 6) = 2, to row 5. When the rows cannot hold them all, the node itself
        // goes to the top.
        if (n.State == treeview::kOpen && (lastChildRow < startRow_ || lastChildRow > lastRow)) {
            if (screenRows_ < n.ChildCount + 1)
                bar.Value(n.Row);
            else
                bar.Value(static_cast<int16_t>(bar.Value() + (n.ChildCount + 1 - (startRow_ + screenRows_ - n.Row))));
            startRow_ = bar.Value();
        }
        LayoutPass();
        FitTexts();
        MoveNode = hovered_;
    });
    // A run-time error overrides any result already set.
    return status == 0 ? result : treeview::kOutside;
}

// ---- construction and teardown ---------------------------------------------------------------

void UI_clsTreeView::Construct() {
    // Resets geometry, font and colours to defaults and leaves the nodes alone. The screen row
    // count follows from a height of 100 and rows of 16.
    left_ = 0;
    top_ = 0;
    width_ = 100;
    height_ = 100;
    fontName_ = "宋体";
    rowHeight_ = 16;
    shrink_ = 32;
    visible_ = true;
    fontSize_ = 10;
    textColor_ = Argb(255, 255, 255, 255);
    moveColors_[0] = Argb(32, 255, 200, 64);
    moveColors_[1] = Argb(200, 255, 200, 64);
    selectColors_[0] = Argb(32, 255, 150, 128);
    selectColors_[1] = Argb(200, 255, 150, 128);
    screenRows_ = RowsThatFit(height_);
    UI_clsToolTip& tip = ToolTip();
    // The tooltip is made frameless and hidden, with white text. MouseIn shows it only over cut
    // rows.
    tip.Create(nullptr, 0, 0, nullptr);
    tip.Visible = false;
    tip.UseFrame = false;
    tip.fontcolor = Argb(255, 255, 255, 255);
    ScrollBar().Visible(false);
    entries_.clear();
}

void UI_clsTreeView::PlaceBarAfterCreate() {
    UI_clsScrollBar& bar = ScrollBar();
    // The bar starts at value 0. It is placed bar-width inside the right edge of left_ + width_
    // until a Left or Width call moves it to left_ + width_.
    bar.Value(0);
    bar.Left(left_ + width_ - bar.Width());
    bar.Top(top_);
    bar.Height(height_);
}

// Each create runs Construct first, so creating again resets every property set before, though not
// the nodes.
int32_t UI_clsTreeView::Create(const std::string& /*Texture_Array*/, const std::string& TexScrollTop,
                               const std::string& TexScrollBot, const std::string& TexScrollMid,
                               const std::string& TexScrollSlot) {
    return Run([&] {
        Construct();
        ScrollBar().Create(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0, false);
        PlaceBarAfterCreate();
    });
}

int32_t UI_clsTreeView::CreateEx(const std::string& /*Texture_Array*/, FIBITMAP* TexScrollTop,
                                 FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot) {
    return Run([&] {
        Construct();
        ScrollBar().CreateEx(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0);
        PlaceBarAfterCreate();
    });
}

int32_t UI_clsTreeView::CreateFromSkin(const std::string& SkinName, const std::string& SB_ButtonUpName,
                                       const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                                       const std::string& SB_ButtonSlotName) {
    return Run([&] {
        Construct();
        ScrollBar().CreateFromSkin(SkinName, SB_ButtonUpName, SB_ButtonDownName, SB_ButtonRollName,
                                   SB_ButtonSlotName, 0);
        PlaceBarAfterCreate();
    });
}

// Each owned object is given its own Delete before it is dropped. The accessors build fresh ones
// if the view is used again.
int32_t UI_clsTreeView::Delete() {
    return Run([&] {
        if (font_) font_->Delete();
        font_.reset();
        if (toolTip_) toolTip_->Delete();
        toolTip_.reset();
        if (scrollBar_) scrollBar_->Delete();
        scrollBar_.reset();
        entries_.clear();
    });
}
