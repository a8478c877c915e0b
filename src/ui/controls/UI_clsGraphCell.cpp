// Sections: figures | UI_clsGraphCell: state | how it looks | how it is built
#include "ui/controls/UI_clsGraphCell.h"

#include <algorithm>
#include <cmath>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "platform/Clock.h"
#include "ui/core/UI_clsInit.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

// Approximation of π used for the polygon step and the random start angle.
constexpr double kPi = 3.1415926;
// Vertex format set for the draws: pre-transformed screen positions with a per-vertex diffuse
// colour.
constexpr int32_t kCellFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;  // 0x44

// ---- figures ---------------------------------------------------------------------------------------

struct Point {
    float x = 0, y = 0;
};

// Turns p by b radians about the origin (clockwise on the screen, whose y points down).
Point Turned(Point p, double b) {
    // Example: (0, -10) turned by π/2 gives (10, 0).
    const double c = std::cos(b), s = std::sin(b);
    return {static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
}

// The corners of a figure of radius r about the origin; none for an unknown kind.
std::vector<Point> MakePolygon(int16_t r, int32_t type) {
    // The first corner sits straight up, or at the upper-left diagonal for a square. Each later
    // corner is the previous one turned by 2π/count. The circle uses 24 corners at 0.95r and is
    // never turned; the other figures get a fresh random start angle on every call.
    int count = 0;
    Point first;
    bool turn = true;
    switch (type) {
        case kCellTriangle: count = 3, first = {0, static_cast<float>(-r)}; break;
        case kCellSquare: count = 4, first = {static_cast<float>(-0.707 * r), static_cast<float>(-0.707 * r)}; break;
        case kCellStar: count = 5, first = {0, static_cast<float>(-r)}; break;
        case kCellCircle: count = 24, first = {0, static_cast<float>(-0.95 * r)}, turn = false; break;
        default: return {};
    }
    const auto step = static_cast<float>(2 * kPi / count);
    if (turn) first = Turned(first, static_cast<float>(platform::Random::Rnd() * 2 * kPi));
    std::vector<Point> points{first};
    for (int i = 1; i < count; ++i) points.push_back(Turned(points.back(), step));
    return points;
}

}  // namespace

// ---- UI_clsGraphCell: state -------------------------------------------------------------------------

UI_clsGraphCell::UI_clsGraphCell() : colours_(1, 0) {}

UI_clsGraphCell::~UI_clsGraphCell() = default;

// The label is made on first use, like the combo box's children.
UI_clsLabel& UI_clsGraphCell::Label() {
    if (!label_) label_ = std::make_unique<UI_clsLabel>();
    return *label_;
}

// The position is stored as a float but read back rounded by CLng.
int32_t UI_clsGraphCell::Left() const { return num::CLng(left_); }
int32_t UI_clsGraphCell::Top() const { return num::CLng(top_); }

// The figure and the label follow a new position; a new size builds the outline first.
void UI_clsGraphCell::Moved(bool resized) {
    // A resize rebuilds the outline, which also draws a new random orientation or new point
    // positions.
    if (resized) BuildOutline();
    PlaceVertices(num::CLng(left_), num::CLng(top_));
    PlaceLabel();
}

void UI_clsGraphCell::Left(int32_t value) {
    if (static_cast<float>(value) == left_) return;
    left_ = static_cast<float>(value);
    Moved(false);
}

void UI_clsGraphCell::Top(int32_t value) {
    if (static_cast<float>(value) == top_) return;
    top_ = static_cast<float>(value);
    Moved(false);
}

void UI_clsGraphCell::Width(int32_t value) {
    if (value == width_) return;
    width_ = value;
    Moved(true);
}

void UI_clsGraphCell::Height(int32_t value) {
    if (value == height_) return;
    height_ = value;
    Moved(true);
}

void UI_clsGraphCell::color(int32_t value) {
    if (value == color_) return;
    color_ = value;
    // Only the positions are refreshed. Vertex colours are set in BuildOutline, so a new colour
    // shows after the next rebuild.
    PlaceVertices(num::CLng(left_), num::CLng(top_));
}

void UI_clsGraphCell::text(const std::string& value) {
    if (value == text_) return;
    text_ = value;
    Label().caption(value);
    PlaceLabel();
}

std::string UI_clsGraphCell::Zorder() const { return num::CStr(static_cast<int32_t>(zorder_)); }

void UI_clsGraphCell::Zorder(const std::string& value) {
    // The text is parsed as a double and stored rounded by CInt, e.g. "2.6" becomes 3.
    const double number = num::CDbl(value);
    if (number != zorder_) zorder_ = num::CInt(number);
}

void UI_clsGraphCell::SetColor(const std::vector<int32_t>& colours) {
    // An empty list becomes a single 0, and a list of one entry means VertexColour returns color_.
    // Either way the change takes effect at the next BuildOutline.
    colours_ = colours.empty() ? std::vector<int32_t>(1, 0) : colours;
}

int32_t UI_clsGraphCell::VertexColour(size_t k) const {
    if (colours_.size() <= 1) return color_;
    // A list shorter than the outline repeats its last colour.
    return colours_[std::min(k, colours_.size() - 1)];
}

// ---- how it looks -----------------------------------------------------------------------------------

void UI_clsGraphCell::Render() {
    if (!Visible) return;
    // Two vertices or fewer draw nothing but the label. The vertex shader in use is saved and
    // restored around the draws.
    if (vertices_.size() > 2) {
        if (!UIDevice) throw RuntimeError(kErrObjectNotSet);
        Direct3DDevice8& device = *UIDevice;
        const int32_t kept = device.GetVertexShader();
        device.SetTexture(0, nullptr);
        device.SetVertexShader(kCellFormat);
        if (cellType_ != kCellPoints) {
            // Each pair of vertices is one line, e.g. 8 vertices give 4 lines.
            const int32_t lines = num::CLng(static_cast<double>(vertices_.size()) / 2);
            device.DrawPrimitiveUP(D3DPT_LINELIST, lines, vertices_.data(), sizeof(CellVertex));
            // Thickened by drawing it again, one pixel lower each time.
            // (into a copy kept between frames, so that a frame allocates nothing)
            lowered_.assign(vertices_.begin(), vertices_.end());
            // Passes run from 0 to lineWidth_ inclusive and shift cumulatively, e.g. lineWidth_ 1
            // adds copies 1 and 2 pixels lower.
            for (int32_t pass = 0; pass <= lineWidth_; ++pass) {
                for (CellVertex& v : lowered_) v.y += 1;
                device.DrawPrimitiveUP(D3DPT_LINELIST, lines, lowered_.data(), sizeof(CellVertex));
            }
        } else {
            // Points are drawn one call per vertex.
            for (const CellVertex& v : vertices_) device.DrawPrimitiveUP(D3DPT_POINTLIST, 1, &v, sizeof(CellVertex));
        }
        device.SetVertexShader(kept);
    }
    Label().Render();
}

// ---- how it is built --------------------------------------------------------------------------------

void UI_clsGraphCell::CreateCell(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t CellColor,
                                 int32_t CellType) {
    Visible = true;
    // The label is created after the outline and set up as a rim font before it is placed.
    left_ = static_cast<float>(Left);
    top_ = static_cast<float>(Top);
    width_ = Width;
    height_ = Height;
    color_ = CellColor;
    cellType_ = CellType;
    OriginalWidth = Width;
    OriginalHeight = Height;
    BuildOutline();
    PlaceVertices(num::CLng(left_), num::CLng(top_));
    UI_clsLabel& label = Label();
    label.Create();
    label.IsRimFont = true;
    label.FontName("宋体");
    label.fontSize(11);
    PlaceLabel();
}

// The outline relative to the cell's corner, in fresh random positions or turn.
void UI_clsGraphCell::BuildOutline() {
    // The figure is centred in the cell. Its radius is half the width only, so the height changes
    // the centre but not the size.
    const float cx = static_cast<float>(width_) / 2, cy = static_cast<float>(height_) / 2;
    const int16_t r = num::CInt(static_cast<double>(width_) / 2);
    const std::vector<Point> points = MakePolygon(r, cellType_);
    vertices_.clear();
    localVertices_.clear();
    auto vertex = [&](float x, float y, size_t k) {
        CellVertex v;
        v.x = x;
        v.y = y;
        v.color = VertexColour(k);
        return v;
    };
    std::vector<CellVertex> built;
    if (cellType_ == kCellStar) {
        // Every second corner: p0-p2, p2-p4, p4-p1, p1-p3, p3-p0.
        const int order[10] = {0, 2, 2, 4, 4, 1, 1, 3, 3, 0};
        // Ten vertices make 5 lines, coloured by position k.
        for (size_t k = 0; k < 10; ++k) {
            const Point& p = points[static_cast<size_t>(order[k])];
            built.push_back(vertex(p.x + cx, p.y + cy, k));
        }
    } else if (cellType_ == kCellPoints) {
        // One point in each quarter of the square (0, 0)-(2W, 2W), each line twice.
        const auto w = static_cast<float>(width_);
        auto R = [&] { return static_cast<float>(num::CLng(platform::Random::Rnd() * width_)); };
        CellVertex v[8];
        // These vertices take color_ directly, not the colour list. Each coordinate is rounded to
        // a whole number between 0 and width_.
        for (CellVertex& c : v) c.color = color_;
        v[0].x = R(), v[0].y = R();
        v[1].x = w + R(), v[1].y = R();
        v[3].x = w + R(), v[3].y = w + R();
        v[5].x = R(), v[5].y = w + R();
        v[2] = v[1], v[4] = v[3], v[6] = v[5];
        // The pairs v0-v1, v1-v3, v3-v5 and v5-v1 are the lines, though Render draws this kind as
        // points.
        v[7].x = v[1].x, v[7].y = v[1].y;
        built.assign(v, v + 8);
    } else {
        // An unknown kind raises kErrSubscript after both vertex lists have already been cleared.
        if (points.empty()) throw RuntimeError(kErrSubscript);
        for (size_t j = 0; j < points.size(); ++j) {
            const Point& a = points[j];
            // The modulo closes the figure from the last corner back to the first, and each side
            // takes colours 2j and 2j+1.
            const Point& b = points[(j + 1) % points.size()];
            built.push_back(vertex(a.x + cx, a.y + cy, 2 * j));
            built.push_back(vertex(b.x + cx, b.y + cy, 2 * j + 1));
        }
    }
    // localVertices_ keeps the outline relative to the cell's corner, and PlaceVertices offsets
    // vertices_ from it.
    vertices_ = built;
    localVertices_ = std::move(built);
}

void UI_clsGraphCell::PlaceVertices(int32_t x, int32_t y) {
    // Example: a local vertex (5, 3) with the corner at (100, 40) lands at (105, 43).
    for (size_t k = 0; k < vertices_.size() && k < localVertices_.size(); ++k) {
        vertices_[k].x = localVertices_[k].x + static_cast<float>(x);
        vertices_[k].y = localVertices_[k].y + static_cast<float>(y);
    }
}

void UI_clsGraphCell::PlaceLabel() {
    UI_clsLabel& label = Label();
    // The label is aligned to the cell's bottom-right corner, inside the cell.
    label.Left(left_ + static_cast<float>(width_) - label.Width());
    label.Top(top_ + static_cast<float>(height_) - label.Height());
}
