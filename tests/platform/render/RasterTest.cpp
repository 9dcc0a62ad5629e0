#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/render/Raster.h"

using namespace platform;
using namespace platform::render;

namespace {
float Area(const Mask& m) {
    float sum = 0;
    for (float v : m.data()) sum += v;
    return sum;
}
}  // namespace

// Coverage must add up to the shape's true area, whatever its position within
// pixels: errors here show as jagged or too heavy edges everywhere.
TEST(Raster, FillCoverageMatchesShapeArea) {
    struct Case {
        const char* name;
        Path path;
        float area;
    };
    const float pi = std::numbers::pi_v<float>;
    const Case cases[] = {
        {"whole-pixel rect", Path().AddRect(4, 4, 10, 6), 60},
        {"fractional rect", Path().AddRect(3.25f, 5.5f, 10.5f, 7.25f), 10.5f * 7.25f},
        {"circle", Path().AddCircle({32, 32}, 20), pi * 400},
        {"round rect", Path().AddRoundRect(10, 10, 40, 30, 8), 40 * 30 - (4 - pi) * 64},
        {"partly outside", Path().AddRect(-10, -10, 20, 20), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Area(Fill(c.path, 64, 64)), c.area, c.area * 0.01f + 0.5f);
    }
}

TEST(Raster, EvenOddLeavesHolesAndNonZeroDoesNot) {
    Path ring;
    ring.AddCircle({32, 32}, 20).AddCircle({32, 32}, 10);
    EXPECT_LT(Fill(ring, 64, 64, FillRule::EvenOdd).At(32, 32), 0.01f);
    EXPECT_GT(Fill(ring, 64, 64, FillRule::NonZero).At(32, 32), 0.99f);
}

// Operations skip everything outside a mask's bounds; they must still give
// the same pixels as if they had looked everywhere.
TEST(Raster, BoundedMaskOperationsKeepEveryPixelRight) {
    Mask a = Fill(Path().AddRect(10, 10, 8, 8), 40, 40);
    const Mask b = Fill(Path().AddRect(30, 30, 6, 6), 40, 40);
    a.Union(b);
    EXPECT_FLOAT_EQ(a.At(12, 12), 1.0f);
    EXPECT_FLOAT_EQ(a.At(32, 32), 1.0f);
    a.Blur(2);
    EXPECT_GT(a.At(9, 13), 0.0f);  // blur spreads past the old bounds
    EXPECT_GT(a.At(13, 13), 0.5f);
    Mask shifted = b.Shifted(-20, -20);
    EXPECT_FLOAT_EQ(shifted.At(12, 12), 1.0f);
    EXPECT_FLOAT_EQ(shifted.At(32, 32), 0.0f);
    Mask cut = Fill(Path().AddRect(0, 0, 40, 40), 40, 40);
    cut.Intersect(b);
    EXPECT_FLOAT_EQ(cut.At(5, 5), 0.0f);
    EXPECT_FLOAT_EQ(cut.At(32, 32), 1.0f);
}

TEST(Raster, CompositeBlendsOverWithStraightAlpha) {
    Bitmap bmp(4, 1, Rgba8{0, 0, 0, 255});
    Mask m(4, 1);
    m.Include(0, 0, 4, 1);
    m.Ref(0, 0) = 1.0f;
    m.Ref(1, 0) = 0.5f;
    bmp.Composite(m, Color{1, 1, 1, 1});
    EXPECT_EQ(bmp.At(0, 0).r, 255);
    EXPECT_NEAR(bmp.At(1, 0).r, 128, 1);
    EXPECT_EQ(bmp.At(2, 0).r, 0);
    // Over a transparent pixel the colour is kept and only alpha is partial.
    Bitmap clear(1, 1);
    clear.Blend(0, 0, Color{1, 0, 0, 1}, 0.5f);
    EXPECT_EQ(clear.At(0, 0).r, 255);
    EXPECT_NEAR(clear.At(0, 0).a, 128, 1);
}

TEST(Raster, BleedEdgesColoursOnlyInvisiblePixels) {
    Bitmap bmp(3, 1);
    bmp.At(1, 0) = {200, 100, 50, 255};
    bmp.BleedEdges();
    EXPECT_EQ(bmp.At(0, 0).r, 200);
    EXPECT_EQ(bmp.At(0, 0).a, 0);
    EXPECT_EQ(bmp.At(1, 0).a, 255);
}
