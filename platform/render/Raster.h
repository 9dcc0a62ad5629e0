#pragma once
// Anti-aliased drawing into RGBA pixel buffers, used by the art generator.
// Shapes are paths (polylines after flattening curves) filled into a coverage
// mask; a mask is then composited onto a bitmap with a flat colour or a paint
// function. Keeping coverage apart from colour lets several pieces of one shape
// (a stroke's segments, a pip's lobes) be unioned first and blended once, so
// overlaps never show seams.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Math.h"

namespace platform::render {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Colour from "#rrggbb" style numbers, channels 0..1.
Color Hex(std::uint32_t rgb, float alpha = 1.0f);
Color WithAlpha(Color c, float alpha);
Color Mix(Color a, Color b, float t);
Color Shade(Color c, float factor);  // factor < 1 darkens, > 1 lightens towards white

// Coverage 0..1 per pixel. A mask remembers the box outside which it is
// surely empty, so operations on small shapes in large pictures only touch
// the shape's neighbourhood.
class Mask {
public:
    Mask() = default;
    Mask(int width, int height);  // empty
    int width() const { return m_width; }
    int height() const { return m_height; }
    float At(int x, int y) const;
    // Raw write access; a writer outside the current bounds must Include the
    // area it wrote.
    float& Ref(int x, int y) { return m_data[static_cast<size_t>(y) * m_width + x]; }
    void Include(int x0, int y0, int x1, int y1);  // [x0, x1) x [y0, y1), clamped
    void IncludeAll() { Include(0, 0, m_width, m_height); }
    // The box that may hold coverage: [x0, x1) x [y0, y1); empty when x0 >= x1.
    int x0() const { return m_x0; }
    int y0() const { return m_y0; }
    int x1() const { return m_x1; }
    int y1() const { return m_y1; }
    std::vector<float>& data() { return m_data; }
    const std::vector<float>& data() const { return m_data; }

    void Union(const Mask& other);      // max of both
    void Subtract(const Mask& other);   // this * (1 - other)
    void Intersect(const Mask& other);  // this * other
    void Scale(float factor);
    // Box blur applied three times (close to a Gaussian of about radius/2).
    void Blur(int radius);
    // Bilinear resample to a new size.
    Mask Resized(int width, int height) const;
    // Copy shifted by (dx, dy) pixels, same size, empty where nothing moved in.
    Mask Shifted(int dx, int dy) const;

private:
    int m_width = 0, m_height = 0;
    int m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    std::vector<float> m_data;
};

// A shape as closed contours; curves are flattened when added.
class Path {
public:
    Path& MoveTo(Vector2 p);
    Path& LineTo(Vector2 p);
    Path& QuadTo(Vector2 c, Vector2 p);
    Path& CubicTo(Vector2 c1, Vector2 c2, Vector2 p);
    Path& Close();

    Path& AddPolygon(const std::vector<Vector2>& points);
    Path& AddRect(float x, float y, float w, float h);
    Path& AddRoundRect(float x, float y, float w, float h, float radius);
    Path& AddEllipse(Vector2 center, float rx, float ry);
    Path& AddCircle(Vector2 center, float r) { return AddEllipse(center, r, r); }
    // A regular star with `points` tips; rotation 0 puts a tip straight up.
    Path& AddStar(Vector2 center, float outer, float inner, int points, float rotationDeg = 0);
    Path& AddPath(const Path& other);

    // Every point mapped through (scale about origin, rotate, then translate).
    Path Transformed(Vector2 scale, float rotationDeg, Vector2 offset) const;
    Path Translated(Vector2 offset) const { return Transformed({1, 1}, 0, offset); }

    const std::vector<std::vector<Vector2>>& contours() const { return m_contours; }

private:
    std::vector<std::vector<Vector2>> m_contours;
};

enum class FillRule { NonZero, EvenOdd };

// Coverage of a path in a width x height mask (pixel centres at +0.5).
Mask Fill(const Path& path, int width, int height, FillRule rule = FillRule::NonZero);
// A stroke of the given width along every contour (closed or open polyline),
// round joins and caps.
Mask Stroke(const Path& path, float strokeWidth, int width, int height, bool closed = true);

// Straight-alpha RGBA, top row first.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, Rgba8 fill = {});
    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgba8& At(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    const Rgba8& At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    std::vector<Rgba8>& pixels() { return m_pixels; }
    const std::vector<Rgba8>& pixels() const { return m_pixels; }

    // "Over" blending of one colour with a coverage factor.
    void Blend(int x, int y, Color c, float coverage);
    void Composite(const Mask& mask, Color c, int dx = 0, int dy = 0);
    void Composite(const Mask& mask, const std::function<Color(float x, float y)>& paint,
                   int dx = 0, int dy = 0);
    // Draws another bitmap over this one at (dx, dy).
    void Draw(const Bitmap& src, int dx, int dy, float opacity = 1.0f);
    // Fills the colour of fully transparent pixels from their neighbours, so
    // linear filtering at shape edges does not pull in black.
    void BleedEdges(int passes = 1);
    Bitmap Resized(int width, int height) const;

private:
    int m_width = 0, m_height = 0;
    std::vector<Rgba8> m_pixels;
};

}  // namespace platform::render
