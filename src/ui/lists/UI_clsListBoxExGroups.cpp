// Sections: opening and closing groups | hiding and showing | deleting
#include <algorithm>

#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"
#include "ui/lists/MemberStatus.h"
#include "ui/lists/UI_clsListBoxEx.h"

using listboxex::kClosed;
using listboxex::kHidden;
using listboxex::kHiddenData;
using listboxex::kShown;
using member_status::To16;

namespace {

// Opens and closes groups of child rows under a root row, hides keyed rows, and deletes a row
// together with its children, keeping text blocks, item records, hidden counters and the scroll
// bar in step. Each block carries ItemKey, ParentKey, a Line, a pixel Y and a State. Opening or
// closing rewrites the State of a group's children, then recomputes Y and curLineNum_ from the
// group on, then sizes the bar. Flip pairs that with the root's expander link, whose data string
// ShrinkAllItem and ExpandedAllItem compare to pick the roots to flip.
std::string ExpanderData(const std::string& key, bool open) { return "1;Expande;" + key + (open ? ";1" : ";0"); }

}  // namespace

// ---- opening and closing groups ---------------------------------------------------------------

int32_t UI_clsListBoxEx::ItemExpanded(const std::string& itemkey, bool bExpanded) {
    // The body's outcome is the status returned here; Flip treats anything but 0 as a failure.
    return member_status::Run([&] {
        UI_clsScrollBar& bar = ScrollBar();
        bool walkFromLast = false;
        if (!itemkey.empty()) {
            int32_t f = -1, l = -1;
            for (size_t i = 0; i < blocks_.size(); ++i) {
                ListTextBlock& b = blocks_[i];
                if (b.ParentKey != itemkey) continue;
                // Children in kHiddenData keep that State; every other child of itemkey becomes
                // kShown or kClosed. f and l end as the first and last child indices.
                if (b.State != kHiddenData) b.State = bExpanded ? kShown : kClosed;
                if (f < 0) f = static_cast<int32_t>(i);
                l = static_cast<int32_t>(i);
            }
            // With no child of itemkey, nothing is laid out again and the bar is left as it was.
            if (f < 0) return;
            // The rows after the root are counted again from the group on.
            const int32_t last = LastIndex();
            int32_t y = 0, start = 0, previous = 0;
            // Opening lays the group out from the line under the block before the first child.
            // Closing restarts at the first child's old Y with the blocks after the group, so
            // later rows move up into the group's place.
            if (bExpanded) {
                y = blocks_[static_cast<size_t>(f - 1)].Y + ItemHeight;
                start = f;
                previous = blocks_[static_cast<size_t>(f)].Line;
            } else {
                y = blocks_[static_cast<size_t>(f)].Y;
                // When the group ends at the last or second-to-last block, start stays on l.
                // walkFromLast is set only when l is the last block, that is, when nothing follows
                // the closed group.
                start = l + 1 < last ? l + 1 : l;
                previous = blocks_[static_cast<size_t>(l + 1 < last ? l + 1 : last)].Line;
                walkFromLast = start == last;
            }
            if (ItemHeight == 0) throw RuntimeError(kErrDivisionByZero);
            // curLineNum_ restarts at the line y falls on and grows by one for each later shown
            // block on a new Line; for example, y = 60 with ItemHeight 20 gives 3.
            curLineNum_ = y / ItemHeight;
            for (int32_t i = start; i <= last; ++i) {
                ListTextBlock& b = blocks_[static_cast<size_t>(i)];
                if (b.State != kShown) continue;
                if (b.Line > previous) {
                    ++curLineNum_;
                    b.Y = y + ItemHeight;
                } else {
                    b.Y = y;
                }
                previous = b.Line;
                y = b.Y;
            }
        }
        // The product is formed in 64 bits. If the lines no longer fit in height_, the bar
        // appears; otherwise the view returns to the top with every block in range.
        if (height_ < int64_t{ItemHeight} * curLineNum_) {
            bar.Max(BarMaxFor(curLineNum_));
            bar.WheelValue(8);
            bar.Visible(true);
            // A group closed at the end shows the end; content that fits keeps offset 0.
            if (walkFromLast) bar.Value(bar.Max());
        } else {
            bar.Visible(false);
            firstBlock_ = 0;
            bar.Value(0);
            lastBlock_ = LastIndex();
        }
        // An empty itemkey skips the relayout and only sizes the bar from the current curLineNum_
        // before the expanders and the view range are refreshed.
        RefreshExpander();
        UpdateViewRange(curLineNum_);
    });
}

// Opens or closes root block's group and shows the matching glyph.
void UI_clsListBoxEx::Flip(int16_t block, bool open) {
    const std::string key = blocks_[static_cast<size_t>(block)].ItemKey;
    int32_t status = ItemExpanded(key, open);
    if (status != 0) throw RuntimeError(status);
    // LinkData holds the new state even if SetLink then fails; the all-item walks compare against
    // this field.
    blocks_[static_cast<size_t>(block)].LinkData = ExpanderData(key, open);
    status = SetLink(key, ExpanderData(key, open), open ? "－ " : "＋ ", "");
    if (status != 0) throw RuntimeError(status);
}

// Closes every root block (no ParentKey, non-empty Text) whose expander data reads open; the first
// Flip that throws ends the walk.
int32_t UI_clsListBoxEx::ShrinkAllItem() {
    return member_status::Run([&] {
        for (int16_t i = 0; i <= LastIndex(); ++i) {
            const ListTextBlock& b = blocks_[static_cast<size_t>(i)];
            if (b.ParentKey.empty() && !b.Text.empty() && b.LinkData == ExpanderData(b.ItemKey, true)) Flip(i, false);
        }
    });
}

// The mirror of ShrinkAllItem: roots whose expander data reads closed are opened.
int32_t UI_clsListBoxEx::ExpandedAllItem() {
    return member_status::Run([&] {
        for (int16_t i = 0; i <= LastIndex(); ++i) {
            const ListTextBlock& b = blocks_[static_cast<size_t>(i)];
            if (b.ParentKey.empty() && !b.Text.empty() && b.LinkData == ExpanderData(b.ItemKey, false)) Flip(i, true);
        }
    });
}

// ---- hiding and showing -------------------------------------------------------------------------

int32_t UI_clsListBoxEx::HideItem(const std::string& key) {
    return member_status::Run([&] {
        if (!key.empty()) {
            int32_t u = -1, v = -1;
            for (size_t i = 0; i < blocks_.size(); ++i) {
                ListTextBlock& b = blocks_[i];
                // Matches the key's own blocks and its children's. Blocks already kHidden are
                // skipped, so hiding a fully hidden key again finds nothing and returns before the
                // refresh. Closed and kHiddenData blocks count toward the span but keep their
                // State.
                if ((b.ItemKey != key && b.ParentKey != key) || b.State == kHidden) continue;
                if (b.State == kShown) b.State = kHidden;
                if (u < 0) u = static_cast<int32_t>(i);
                v = static_cast<int32_t>(i);
            }
            if (u < 0) return;
            hideItemKeys_ += key + ";";
            hideLineNum_ = To16(int32_t{hideLineNum_} + blocks_[static_cast<size_t>(v)].Line -
                                blocks_[static_cast<size_t>(u)].Line + 1);
            hideItemNum_ = To16(hideItemNum_ + 1);
        }
        ScrollRefresh(Refresh::Changing);
    });
}

// Hidden items are shown again; closed groups stay closed.
int32_t UI_clsListBoxEx::ShowAllItem() {
    return member_status::Run([&] {
        hideItemNum_ = hideLineNum_ = 0;
        hideItemKeys_.clear();
        for (ListTextBlock& b : blocks_) {
            // Every Y is rebuilt from its block's Line before GetCurLineNum recounts the lines.
            b.Y = b.Line * ItemHeight;
            if (b.State == kHidden) b.State = kShown;
        }
        RefreshExpander();
        GetCurLineNum();
        UI_clsScrollBar& bar = ScrollBar();
        if (height_ < int64_t{ItemHeight} * curLineNum_) {
            // Max is updated only if the bar was already visible, and the view then jumps to the
            // end.
            if (bar.Visible()) bar.Max(BarMaxFor(curLineNum_));
            bar.Visible(true);
            bar.Value(bar.Max());
            UpdateViewRange(0);
        } else {
            bar.Visible(false);
            lastBlock_ = LastIndex();
            firstBlock_ = 0;
            bar.Value(0);
        }
    });
}

// ---- deleting ----------------------------------------------------------------------------------------

int32_t UI_clsListBoxEx::DeleteItem(const std::string& itemkey) {
    return member_status::Run([&] {
        // d is looked up before the empty-key check; a d of 0 erases no record by index.
        const int16_t d = FindItem(itemkey);
        if (itemkey.empty()) {
            ScrollRefresh(Refresh::Changing);
            return;
        }
        // The item's text blocks and its children's, with whatever lies between them.
        int32_t f = -1, e = -1;
        for (size_t i = 0; i < blocks_.size(); ++i) {
            const ListTextBlock& b = blocks_[i];
            if (b.Text.empty() || (b.ItemKey != itemkey && b.ParentKey != itemkey)) continue;
            if (f < 0) f = static_cast<int32_t>(i);
            e = static_cast<int32_t>(i);
        }
        // A key with no text blocks leaves items_, the counters and the view as they were, and
        // skips the refresh.
        if (f < 0) return;
        // A selection inside the deleted range falls back to 0.
        if (selectItem_ >= f && selectItem_ <= e) selectItem_ = 0;
        if (UIState.LogOn) {
            std::string line = "ListBoxEx DeleteItem: ItemKey=" + itemkey + ",DelString=";
            for (int32_t i = f; i <= e; ++i) line += blocks_[static_cast<size_t>(i)].Text + "|";
            Trace(line);
        }

        // A child item lowers its parent's ChildCount, while a root item also takes its child
        // records with it.
        const std::string parentKey = d > 0 ? items_[static_cast<size_t>(d)].ParentKey : std::string();
        if (!parentKey.empty()) {
            const int16_t p = FindItem(parentKey);
            // ChildCount is lowered in place. When it reaches 0, both the open and the closed form
            // of the parent's link are rewritten, whichever one the parent shows.
            if (p > 0 && (items_[static_cast<size_t>(p)].ChildCount =
                              To16(items_[static_cast<size_t>(p)].ChildCount - 1)) == 0) {
                // The last child gone: the expander is inactive again and keeps its open state.
                for (bool open : {false, true}) {
                    const int32_t status = SetLink(parentKey, ExpanderData(parentKey, open), "",
                                                   "97;Expande;" + parentKey + (open ? ";1" : ";0"));
                    if (status != 0) throw RuntimeError(status);
                }
            }
            items_.erase(items_.begin() + d);
        } else {
            if (d != 0) items_.erase(items_.begin() + d);
            // Every record whose ParentKey is the deleted key goes too.
            std::erase_if(items_, [&](const ListBoxExItem& item) { return item.ParentKey == itemkey; });
        }

        const int32_t span = blocks_[static_cast<size_t>(e)].Line - blocks_[static_cast<size_t>(f)].Line + 1;
        // Only the first block's State decides whether the hidden counters shrink. hideItemNum_
        // stops at 0, and every occurrence of the key followed by ";" is cut from hideItemKeys_.
        if (blocks_[static_cast<size_t>(f)].State == kHidden) {
            hideItemNum_ = static_cast<int16_t>(std::max(0, hideItemNum_ - 1));
            hideLineNum_ = To16(hideLineNum_ - span);
            const std::string mark = itemkey + ";";
            for (size_t at = hideItemKeys_.find(mark); at != std::string::npos; at = hideItemKeys_.find(mark))
                hideItemKeys_.erase(at, mark.size());
        }
        // Textures are released and later Lines shifted while f and e still name the deleted
        // blocks; the erase comes last.
        for (int32_t i = f; i <= e; ++i) ReleaseBlockTextures(blocks_[static_cast<size_t>(i)]);
        for (size_t i = static_cast<size_t>(e) + 1; i < blocks_.size(); ++i)
            blocks_[i].Line = To16(blocks_[i].Line - span);
        blocks_.erase(blocks_.begin() + f, blocks_.begin() + e + 1);

        ScrollRefresh(Refresh::Changing);
        if (UIState.LogOn) {
            std::string line = "ListBoxEx DeleteItem: ItemKey=" + itemkey + ",index=" + std::to_string(d) +
                               ",startIndex=" + std::to_string(f) + ",endIndex=" + std::to_string(e) +
                               ",UBound(TextBlock)=" + std::to_string(LastIndex()) + ",ItemKeys=";
            for (const ListBoxExItem& item : items_) line += item.Key + "|";
            Trace(line);
            Trace("模拟重现：DeleteItem \"" + itemkey + "\"");
        }
    });
}
