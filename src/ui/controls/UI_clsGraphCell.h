// Graph cell: a small vector figure (four random points, a triangle, a
// square, a 24-gon or a five-pointed star) drawn straight on the device as
// coloured point or line lists, with a caption label at its bottom-right
// corner. The triangle, square and star take a random turn each time the
// outline is built; the 24-gon always has a corner straight above its centre.
//
// Sections: records | UI_clsGraphCell: state | how it looks | how it is built
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UI_clsLabel;

// ---- records --------------------------------------------------------------------------------

// One outline vertex: screen position and colour (vertex format 0x44).
struct CellVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    int32_t color = 0;
};
static_assert(sizeof(CellVertex) == 20, "drawn straight from memory with stride 20");

enum CellKind : int32_t {
    kCellPoints = 0,
    kCellTriangle = 1,
    kCellSquare = 2,
    kCellCircle = 3,
    kCellStar = 4,
};

// ---- UI_clsGraphCell ------------------------------------------------------------------------------

class UI_clsGraphCell {
public:
    UI_clsGraphCell();
    ~UI_clsGraphCell();
    UI_clsGraphCell(const UI_clsGraphCell&) = delete;
    UI_clsGraphCell& operator=(const UI_clsGraphCell&) = delete;

    // ---- state ----

    bool Visible = false;
    std::string Tag;
    int32_t OriginalWidth = 0, OriginalHeight = 0;  // kept for the owner

    // The position to the nearest whole number; a change moves the figure and the label.
    int32_t Left() const;
    void Left(int32_t value);
    int32_t Top() const;
    void Top(int32_t value);
    // A changed size builds the outline again (at a new random turn).
    int32_t Width() const { return width_; }
    void Width(int32_t value);
    int32_t Height() const { return height_; }
    void Height(int32_t value);
    // The colour of every vertex without a colour list; used from the next build.
    int32_t color() const { return color_; }
    void color(int32_t value);
    const std::string& text() const { return text_; }
    void text(const std::string& value);
    // Exchanged as text; a text that is not a number raises 13.
    std::string Zorder() const;
    void Zorder(const std::string& value);

    // One colour per vertex from the next build (a list of one element is no
    // list; a list shorter than the outline repeats its last colour).
    void SetColor(const std::vector<int32_t>& colours);
    // The outline is drawn LineWidth + 2 times, each one pixel lower.
    void SetLineWidth(int32_t lWidth) { lineWidth_ = lWidth; }

    // ---- how it looks ----

    void Render();

    // ---- how it is built ----

    // A kind outside CellKind raises 9 before the label is set up.
    void CreateCell(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t CellColor, int32_t CellType);

    // ---- read-only views ----

    int32_t CellType() const { return cellType_; }
    const std::vector<CellVertex>& Vertices() const { return vertices_; }
    const std::vector<CellVertex>& LocalVertices() const { return localVertices_; }
    UI_clsLabel& Label();

private:
    void Moved(bool resized);
    void BuildOutline();
    void PlaceVertices(int32_t x, int32_t y);
    void PlaceLabel();
    int32_t VertexColour(size_t k) const;

    float left_ = 0, top_ = 0;
    int32_t width_ = 0, height_ = 0;
    int32_t color_ = 0;
    std::string text_;
    int32_t cellType_ = 0;
    int16_t zorder_ = 0;
    std::unique_ptr<UI_clsLabel> label_;
    std::vector<int32_t> colours_;
    int32_t lineWidth_ = 0;
    std::vector<CellVertex> localVertices_, vertices_;
    std::vector<CellVertex> lowered_;  // the outline moved down while it is drawn
};
