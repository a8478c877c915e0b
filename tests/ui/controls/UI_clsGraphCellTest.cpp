// The graph cell: the outline of each kind under a fixed random source, the
// vertex colours (a short colour list repeats its last colour), moves and
// rebuilds, and a thickened line list drawn on the target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/RuntimeError.h"
#include "platform/Clock.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsGraphCell.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

constexpr double kTurn = 2 * 3.1415926;
constexpr uint32_t kRed = 0xFFFF0000u;

struct Pt {
    double x, y;
};

// Corner i of a regular figure about (cx, cy): the first at distance d straight
// above the centre, turned clockwise by start, then by i steps of a full turn / count.
Pt Corner(double cx, double cy, double d, double start, int i, int count) {
    const double a = start + kTurn * i / count;
    return {cx + d * std::sin(a), cy - d * std::cos(a)};
}

class GraphCellTest : public ControlFixture {
protected:
    void Random(std::initializer_list<double> values) {
        random_.reset();  // the old guard uninstalls on its way out
        random_ = std::make_unique<platform::ScopedService<platform::Random>>(
            std::make_shared<platform::FakeRandom>(values));
    }
    static void ExpectAt(const CellVertex& v, Pt p, const std::string& what) {
        EXPECT_NEAR(v.x, p.x, 1e-3) << what;
        EXPECT_NEAR(v.y, p.y, 1e-3) << what;
    }
    std::unique_ptr<platform::ScopedService<platform::Random>> random_;
};

}  // namespace

TEST_F(GraphCellTest, OutlineOfEachKind) {
    struct Case {
        int kind;
        int corners;
        double distance;  // of the corners from the centre, in radii
        double start;     // the first corner's turn from straight above
        std::vector<int> order;  // corners the vertices take, in pairs (lines)
    } cases[] = {
        {kCellTriangle, 3, 1, kTurn / 4, {0, 1, 1, 2, 2, 0}},
        {kCellSquare, 4, 1, kTurn / 4 - kTurn / 8, {0, 1, 1, 2, 2, 3, 3, 0}},
        {kCellStar, 5, 1, kTurn / 4, {0, 2, 2, 4, 4, 1, 1, 3, 3, 0}},
        {kCellCircle, 24, 0.95, 0, {}},  // never turned
    };
    for (const Case& c : cases) {
        Random({0.25});  // a quarter turn where the kind takes one
        UI_clsGraphCell cell;
        cell.CreateCell(5, 6, 100, 60, static_cast<int32_t>(kRed), c.kind);
        const std::vector<CellVertex>& local = cell.LocalVertices();
        std::vector<int> order = c.order;
        for (int j = 0; order.empty() || static_cast<int>(order.size()) < 2 * c.corners; ++j) {
            order.push_back(j);
            order.push_back((j + 1) % c.corners);
        }
        ASSERT_EQ(local.size(), order.size()) << c.kind;
        // The square's first corner sits at 0.707 of the radius on each axis.
        const double d = c.kind == kCellSquare ? 0.707 * 50 * std::sqrt(2.0) : c.distance * 50;
        for (size_t k = 0; k < local.size(); ++k) {
            const std::string what = std::to_string(c.kind) + " vertex " + std::to_string(k);
            ExpectAt(local[k], Corner(50, 30, d, c.start, order[k], c.corners), what);
            ExpectAt(cell.Vertices()[k], {local[k].x + 5.0, local[k].y + 6.0}, what);
            EXPECT_EQ(static_cast<uint32_t>(local[k].color), kRed) << what;
        }
    }
}

TEST_F(GraphCellTest, FourRandomPointsOneInEachQuarter) {
    Random({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8});
    UI_clsGraphCell cell;
    cell.CreateCell(0, 0, 20, 20, static_cast<int32_t>(kRed), kCellPoints);
    const Pt expected[8] = {{2, 4}, {26, 8}, {26, 8}, {30, 32}, {30, 32}, {14, 36}, {14, 36}, {26, 8}};
    ASSERT_EQ(cell.Vertices().size(), 8u);
    for (size_t k = 0; k < 8; ++k) ExpectAt(cell.Vertices()[k], expected[k], "point " + std::to_string(k));
}

TEST_F(GraphCellTest, VertexColoursFromTheListRepeatingItsLast) {
    Random({0.1, 0.2, 0.3});
    UI_clsGraphCell cell;
    cell.CreateCell(0, 0, 40, 40, 7, kCellTriangle);
    cell.SetColor({1, 2, 3});  // three colours for six vertices
    cell.color(9);             // the colour alone does not recolour
    EXPECT_EQ(cell.Vertices()[0].color, 7);
    cell.Width(42);  // the rebuild takes the list, at a new turn
    std::vector<int32_t> colours;
    for (const CellVertex& v : cell.Vertices()) colours.push_back(v.color);
    EXPECT_EQ(colours, (std::vector<int32_t>{1, 2, 3, 3, 3, 3}));

    cell.SetColor({5});  // one colour is no list
    cell.Width(40);
    for (const CellVertex& v : cell.Vertices()) EXPECT_EQ(v.color, 9);

    UI_clsGraphCell star;
    star.SetColor({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    star.CreateCell(0, 0, 40, 40, 7, kCellStar);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(star.Vertices()[k].color, 10 + static_cast<int32_t>(k));
}

TEST_F(GraphCellTest, MovingKeepsTheTurnAndResizingTurnsAgain) {
    Random({0.1, 0.3});
    UI_clsGraphCell cell;
    cell.CreateCell(0, 0, 40, 40, 7, kCellSquare);
    const std::vector<CellVertex> before = cell.LocalVertices();
    cell.Left(10);
    cell.Top(-4);
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_FLOAT_EQ(cell.LocalVertices()[k].x, before[k].x);
        ExpectAt(cell.Vertices()[k], {before[k].x + 10.0, before[k].y - 4.0}, "moved");
    }
    cell.Height(30);  // the next random value: another turn
    EXPECT_GT(std::abs(cell.LocalVertices()[0].x - before[0].x), 1);

    // The label's box ends at the cell's bottom-right corner.
    cell.text("ab");
    EXPECT_EQ(cell.Label().Left() + cell.Label().Width(), 10 + 40);
    EXPECT_EQ(cell.Label().Top() + cell.Label().Height(), -4 + 30);
}

TEST_F(GraphCellTest, UnknownKindAndBadZorderAreErrorsToTheCaller) {
    UI_clsGraphCell cell;
    try {
        cell.CreateCell(0, 0, 20, 20, 7, 5);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrSubscript);
    }
    EXPECT_TRUE(cell.Vertices().empty());
    DrawFrame([&] { cell.Render(); });
    EXPECT_TRUE(MatchesReference("blank", 0));

    cell.Zorder("12.5");
    EXPECT_EQ(cell.Zorder(), "12");
    EXPECT_THROW(cell.Zorder("front"), RuntimeError);
    EXPECT_EQ(cell.Zorder(), "12");
}

TEST_F(GraphCellTest, ThickenedSquareOnTheTarget) {
    Random({0});  // no turn: an upright square
    UI_clsGraphCell cell;
    cell.CreateCell(10, 10, 20, 20, static_cast<int32_t>(kRed), kCellSquare);
    cell.SetLineWidth(3);  // drawn five times, one pixel lower each time
    DrawFrame([&] { cell.Render(); });
    // Corners at 10 + 10 -/+ 7.07: the top edge on row 12 and the four rows below it.
    for (int y = 12; y <= 16; ++y) EXPECT_TRUE(Near(UIDevice->ReadPixel(20, y), kRed, 0)) << y;
    EXPECT_TRUE(Near(UIDevice->ReadPixel(20, 17), kBlack, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(12, 20), kRed, 0));  // the left edge, one pixel wide
    EXPECT_TRUE(Near(UIDevice->ReadPixel(13, 20), kBlack, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(20, 11), kBlack, 0));
    EXPECT_TRUE(MatchesReference("graph_cell_square", 0));
    EXPECT_EQ(UIDevice->GetVertexShader(), 0x1C4);  // the pass's format is put back

    cell.Visible = false;
    DrawFrame([&] { cell.Render(); });
    EXPECT_TRUE(MatchesReference("blank", 0));
}
