/*
 * Builds anti-aliased shapes in two stages: a Path collects points, flattening curves as they
 * arrive, and Fill turns its contours into a Mask of per-pixel coverage, which a Bitmap then
 * blends in as colour. Stroke takes the same route by laying filled pieces along the line and
 * handing them to Fill. Many mask operations loop over only the mask's box, so the box must
 * enclose all non-zero coverage. Bitmap stores straight alpha, so blending and resizing weight
 * colour by alpha and divide it out again.
 */
#include "platform/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::render {

namespace {

constexpr int kSubRows = 8;  // vertical samples per pixel row; horizontal coverage is exact

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

// Shoelace sum whose sign tells the winding direction: (0,0), (1,0), (1,1), (0,1) gives +1, and
// the reverse order gives -1.
float SignedArea(const std::vector<Vector2>& pts) {
    float area = 0;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        const Vector2& a = pts[i];
        const Vector2& b = pts[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// About one step per 3 units of length, so a length of 60 gives 20 steps. The limits keep tiny
// curves round and long ones affordable.
int CurveSteps(float length) { return std::clamp(static_cast<int>(length / 3.0f), 6, 96); }

float Dist(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Adds coverage `weight` over [xa, xb) to one accumulation row.
void AddSpan(std::vector<float>& row, float xa, float xb, float weight) {
    const float width = static_cast<float>(row.size());
    xa = std::max(xa, 0.0f);
    xb = std::min(xb, width);
    if (xb <= xa) return;
    const int ia = static_cast<int>(xa);
    const int ib = static_cast<int>(xb);
    if (ia == ib) {
        row[ia] += (xb - xa) * weight;
        return;
    }
    // Partial first pixel, full middle pixels, partial last pixel. From 1.25 to 3.5 with weight 1,
    // pixel 1 gets 0.75, pixel 2 gets 1 and pixel 3 gets 0.5.
    row[ia] += (static_cast<float>(ia + 1) - xa) * weight;
    for (int i = ia + 1; i < ib; ++i) row[i] += weight;
    // A span clamped to the row's width has ib one past the last pixel, with nothing left to add
    // there.
    if (ib < static_cast<int>(row.size())) row[ib] += (xb - static_cast<float>(ib)) * weight;
}

// A non-horizontal side stored with y0 < y1; dir keeps the original direction, 1 when y was
// increasing and -1 otherwise.
struct Edge {
    float x0, y0, x1, y1;
    int dir;
};

}  // namespace

Color Hex(std::uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

Color Mix(Color a, Color b, float t) { return Lerp(a, b, Clamp01(t)); }

// Up to 1 the factor scales the channels; above 1 the excess is the way to white, so 1.5 goes
// halfway and 2 or more is white. Alpha is kept.
Color Shade(Color c, float factor) {
    if (factor <= 1.0f) return {c.r * factor, c.g * factor, c.b * factor, c.a};
    const float t = Clamp01(factor - 1.0f);
    return {Lerp(c.r, 1, t), Lerp(c.g, 1, t), Lerp(c.b, 1, t), c.a};
}

// ---- Mask ----

Mask::Mask(int width, int height)
    : m_width(width), m_height(height), m_data(static_cast<size_t>(width) * height, 0.0f) {}

// Coordinates outside the box read as zero, even negative ones, so resampling and shifting need no
// bounds checks of their own.
float Mask::At(int x, int y) const {
    if (x < m_x0 || y < m_y0 || x >= m_x1 || y >= m_y1) return 0.0f;
    return m_data[static_cast<size_t>(y) * m_width + x];
}

void Mask::Include(int x0, int y0, int x1, int y1) {
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(m_width, x1), y1 = std::min(m_height, y1);
    if (x0 >= x1 || y0 >= y1) return;
    // An empty box is replaced, not merged, because its 0,0 corner would otherwise stretch the
    // result to the origin.
    if (m_x0 >= m_x1 || m_y0 >= m_y1) {
        m_x0 = x0, m_y0 = y0, m_x1 = x1, m_y1 = y1;
        return;
    }
    m_x0 = std::min(m_x0, x0), m_y0 = std::min(m_y0, y0), m_x1 = std::max(m_x1, x1), m_y1 = std::max(m_y1, y1);
}

// Taking the maximum keeps two overlapping 0.5 coverages at 0.5 where a sum would darken the
// overlap. Masks of different sizes leave this one unchanged, as in Subtract and Intersect.
void Mask::Union(const Mask& other) {
    if (other.m_width != m_width || other.m_height != m_height) return;
    for (int y = other.m_y0; y < other.m_y1; ++y)
        for (int x = other.m_x0; x < other.m_x1; ++x) {
            float& v = Ref(x, y);
            v = std::max(v, other.m_data[static_cast<size_t>(y) * m_width + x]);
        }
    Include(other.m_x0, other.m_y0, other.m_x1, other.m_y1);
}

void Mask::Subtract(const Mask& other) {
    if (other.m_width != m_width || other.m_height != m_height) return;
    // Only the shared area can change, since elsewhere the factor would be 1 - 0.
    const int x0 = std::max(m_x0, other.m_x0), x1 = std::min(m_x1, other.m_x1);
    const int y0 = std::max(m_y0, other.m_y0), y1 = std::min(m_y1, other.m_y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Ref(x, y) *= 1.0f - other.m_data[static_cast<size_t>(y) * m_width + x];
}

void Mask::Intersect(const Mask& other) {
    if (other.m_width != m_width || other.m_height != m_height) return;
    // The whole old box is multiplied before it shrinks, so pixels outside the other box become
    // zero. Otherwise their old coverage would reappear when a later Include widened the box.
    for (int y = m_y0; y < m_y1; ++y)
        for (int x = m_x0; x < m_x1; ++x) Ref(x, y) *= other.At(x, y);
    const int x0 = std::max(m_x0, other.m_x0), x1 = std::min(m_x1, other.m_x1);
    const int y0 = std::max(m_y0, other.m_y0), y1 = std::min(m_y1, other.m_y1);
    if (x0 >= x1 || y0 >= y1) {
        m_x0 = m_y0 = m_x1 = m_y1 = 0;
    } else {
        m_x0 = x0, m_y0 = y0, m_x1 = x1, m_y1 = y1;
    }
}

void Mask::Scale(float factor) {
    for (int y = m_y0; y < m_y1; ++y)
        for (int x = m_x0; x < m_x1; ++x) Ref(x, y) = Clamp01(Ref(x, y) * factor);
}

void Mask::Blur(int radius) {
    if (radius <= 0 || m_x0 >= m_x1) return;
    // Each of the three passes spreads coverage by radius pixels, so the box grows by three radii
    // first, up to the mask's edges.
    Include(m_x0 - 3 * radius, m_y0 - 3 * radius, m_x1 + 3 * radius, m_y1 + 3 * radius);
    std::vector<float> line;
    auto blurLine = [&](float* first, int count, int stride) {
        // The line is copied because the results are written over the input while the window still
        // needs the old values.
        line.resize(count);
        for (int i = 0; i < count; ++i) line[i] = first[i * stride];
        const float inv = 1.0f / static_cast<float>(2 * radius + 1);
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < count) ? line[i] : 0.0f;
        for (int i = 0; i < count; ++i) {
            first[i * stride] = sum * inv;
            // Slides the window one pixel: for radius 1, moving from pixel 4 to 5 adds pixel 6 and
            // drops pixel 3. Pixels beyond the line count as zero, so the cost per pixel does not
            // depend on the radius.
            const int add = i + radius + 1, drop = i - radius;
            sum += (add < count ? line[add] : 0.0f) - (drop >= 0 ? line[drop] : 0.0f);
        }
    };
    const int w = m_x1 - m_x0, h = m_y1 - m_y0;
    for (int pass = 0; pass < 3; ++pass) {
        // Rows first, then columns over the result; the column pass steps by the full mask width
        // to reach the next row.
        for (int y = m_y0; y < m_y1; ++y) blurLine(&Ref(m_x0, y), w, 1);
        for (int x = m_x0; x < m_x1; ++x) blurLine(&Ref(x, m_y0), h, m_width);
    }
}

Mask Mask::Resized(int width, int height) const {
    Mask out(width, height);
    out.IncludeAll();
    if (m_width == 0 || m_height == 0) return out;
    const float sx = static_cast<float>(m_width) / width;
    const float sy = static_cast<float>(m_height) / height;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centre to pixel centre. Halving the height gives sy = 2, so row 0 lands at
        // 0.5, midway between source rows 0 and 1.
        const float fy = (y + 0.5f) * sy - 0.5f;
        // Needs floor, not a plain cast: when enlarging, fy can be -0.25, which must give row -1
        // and a blend factor of 0.75. At reads that outer row as zero, so coverage fades at the
        // border.
        const int y0 = static_cast<int>(std::floor(fy));
        const float ty = fy - y0;
        for (int x = 0; x < width; ++x) {
            const float fx = (x + 0.5f) * sx - 0.5f;
            const int x0 = static_cast<int>(std::floor(fx));
            const float tx = fx - x0;
            const float top = Lerp(At(x0, y0), At(x0 + 1, y0), tx);
            const float bottom = Lerp(At(x0, y0 + 1), At(x0 + 1, y0 + 1), tx);
            out.Ref(x, y) = Lerp(top, bottom, ty);
        }
    }
    return out;
}

Mask Mask::Shifted(int dx, int dy) const {
    Mask out(m_width, m_height);
    // Include clamps the moved box, so whatever leaves the mask is dropped and the loop visits
    // only valid target pixels.
    out.Include(m_x0 + dx, m_y0 + dy, m_x1 + dx, m_y1 + dy);
    for (int y = out.m_y0; y < out.m_y1; ++y)
        for (int x = out.m_x0; x < out.m_x1; ++x) out.Ref(x, y) = At(x - dx, y - dy);
    return out;
}

// ---- Path ----

Path& Path::MoveTo(Vector2 p) {
    m_contours.push_back({p});
    return *this;
}

Path& Path::LineTo(Vector2 p) {
    if (m_contours.empty()) m_contours.push_back({});
    m_contours.back().push_back(p);
    return *this;
}

Path& Path::QuadTo(Vector2 c, Vector2 p) {
    // Without a current point there is nothing to curve from, so the end point just starts a
    // contour. This also applies right after Close.
    if (m_contours.empty() || m_contours.back().empty()) return MoveTo(p);
    const Vector2 s = m_contours.back().back();
    const int steps = CurveSteps(Dist(s, c) + Dist(c, p));
    // Starts at 1 because s is already in the contour; the last step has t = 1 and lands on p. s
    // is a copy, as LineTo may reallocate the points.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps, u = 1 - t;
        LineTo({u * u * s.x + 2 * u * t * c.x + t * t * p.x, u * u * s.y + 2 * u * t * c.y + t * t * p.y});
    }
    return *this;
}

Path& Path::CubicTo(Vector2 c1, Vector2 c2, Vector2 p) {
    if (m_contours.empty() || m_contours.back().empty()) return MoveTo(p);
    const Vector2 s = m_contours.back().back();
    const int steps = CurveSteps(Dist(s, c1) + Dist(c1, c2) + Dist(c2, p));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps, u = 1 - t;
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        LineTo({a * s.x + b * c1.x + c * c2.x + d * p.x, a * s.y + b * c1.y + c * c2.y + d * p.y});
    }
    return *this;
}

// Only opens an empty contour for the next LineTo; the joining side comes from Fill, which links
// the last point to the first. Empty contours left behind are skipped there and in Stroke.
Path& Path::Close() {
    m_contours.push_back({});
    return *this;
}

Path& Path::AddPolygon(const std::vector<Vector2>& points) {
    m_contours.push_back(points);
    return *this;
}

Path& Path::AddRect(float x, float y, float w, float h) {
    return AddPolygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

Path& Path::AddRoundRect(float x, float y, float w, float h, float radius) {
    // Half the shorter side is the largest radius at which neighbouring corners still fit; there
    // the short sides become half circles.
    radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    if (radius <= 0) return AddRect(x, y, w, h);
    std::vector<Vector2> pts;
    const int steps = std::clamp(static_cast<int>(radius * 0.8f), 6, 40);
    // The order must match the angles below: with y growing downwards, corner 0 is top right and
    // sweeps from -90 to 0 degrees, then the rest follow clockwise.
    const Vector2 centres[4] = {{x + w - radius, y + radius}, {x + w - radius, y + h - radius},
                                {x + radius, y + h - radius}, {x + radius, y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        const float start = -90.0f + 90.0f * corner;
        for (int i = 0; i <= steps; ++i) {
            const float a = (start + 90.0f * i / steps) * std::numbers::pi_v<float> / 180.0f;
            pts.push_back({centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)});
        }
    }
    return AddPolygon(pts);
}

Path& Path::AddEllipse(Vector2 center, float rx, float ry) {
    const int steps = std::clamp(static_cast<int>((rx + ry) * 1.2f), 16, 180);
    std::vector<Vector2> pts;
    // Stops one step short of the full turn, since contours close themselves and a repeated first
    // point is not needed.
    for (int i = 0; i < steps; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * i / steps;
        pts.push_back({center.x + rx * std::cos(a), center.y + ry * std::sin(a)});
    }
    return AddPolygon(pts);
}

Path& Path::AddStar(Vector2 center, float outer, float inner, int points, float rotationDeg) {
    std::vector<Vector2> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        // Tips and notches alternate at 180 / points degrees, 36 for five tips. Subtracting 90
        // points the first tip up, as y grows downwards.
        const float a = (rotationDeg - 90.0f + 180.0f * i / points) * std::numbers::pi_v<float> / 180.0f;
        pts.push_back({center.x + r * std::cos(a), center.y + r * std::sin(a)});
    }
    return AddPolygon(pts);
}

Path& Path::AddPath(const Path& other) {
    for (const auto& c : other.m_contours)
        if (!c.empty()) m_contours.push_back(c);
    return *this;
}

Path Path::Transformed(Vector2 scale, float rotationDeg, Vector2 offset) const {
    const float a = rotationDeg * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(a), sn = std::sin(a);
    Path out;
    for (const auto& contour : m_contours) {
        std::vector<Vector2> pts;
        pts.reserve(contour.size());
        for (Vector2 p : contour) {
            const float x = p.x * scale.x, y = p.y * scale.y;
            pts.push_back({x * cs - y * sn + offset.x, x * sn + y * cs + offset.y});
        }
        out.m_contours.push_back(std::move(pts));
    }
    return out;
}

// ---- rasterising ----

Mask Fill(const Path& path, int width, int height, FillRule rule) {
    Mask mask(width, height);
    std::vector<Edge> edges;
    float minY = static_cast<float>(height), maxY = 0;
    for (const auto& contour : path.contours()) {
        if (contour.size() < 3) continue;
        for (size_t i = 0, n = contour.size(); i < n; ++i) {
            Vector2 a = contour[i], b = contour[(i + 1) % n];
            // A horizontal side adds no crossing and would divide by zero when t is computed.
            if (a.y == b.y) continue;
            // The direction must be taken before the swap, which loses it.
            const int dir = a.y < b.y ? 1 : -1;
            if (a.y > b.y) std::swap(a, b);
            edges.push_back({a.x, a.y, b.x, b.y, dir});
            minY = std::min(minY, a.y);
            maxY = std::max(maxY, b.y);
        }
    }
    if (edges.empty()) return mask;
    float minX = static_cast<float>(width), maxX = 0;
    for (const Edge& e : edges) minX = std::min({minX, e.x0, e.x1}), maxX = std::max({maxX, e.x0, e.x1});
    // Sorting by top end lets the sample loop stop at the first edge that starts below the sample
    // line.
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });

    std::vector<float> row(width);
    std::vector<std::pair<float, int>> crossings;
    const int firstRow = std::max(0, static_cast<int>(std::floor(minY)));
    const int lastRow = std::min(height - 1, static_cast<int>(std::ceil(maxY)));
    // Each sample line adds an eighth, so a pixel inside on all eight lines sums to 1.
    const float weight = 1.0f / kSubRows;
    const int spanX0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int spanX1 = std::min(width, static_cast<int>(std::ceil(maxX)) + 1);
    mask.Include(spanX0, firstRow, spanX1, lastRow + 1);
    for (int y = firstRow; y <= lastRow; ++y) {
        std::fill(row.begin() + spanX0, row.begin() + spanX1, 0.0f);
        bool any = false;
        for (int s = 0; s < kSubRows; ++s) {
            // Samples sit in the middle of their strips, at 1/16, 3/16 and so on up to 15/16 of
            // the pixel row.
            const float sy = y + (s + 0.5f) / kSubRows;
            crossings.clear();
            for (const Edge& e : edges) {
                if (e.y0 > sy) break;
                // An edge covers its top end but not its bottom end, so a corner shared by two
                // stacked edges is crossed once, not twice.
                if (sy >= e.y1) continue;
                const float t = (sy - e.y0) / (e.y1 - e.y0);
                crossings.emplace_back(e.x0 + (e.x1 - e.x0) * t, e.dir);
            }
            if (crossings.size() < 2) continue;
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            // The winding after crossing i holds up to crossing i + 1. Two nested squares of the
            // same direction give 1, 2, 1, 0: NonZero fills straight across, while EvenOdd leaves
            // the inner one open.
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                const bool inside = rule == FillRule::NonZero ? winding != 0 : (winding % 2) != 0;
                if (inside) {
                    AddSpan(row, crossings[i].first, crossings[i + 1].first, weight);
                    any = true;
                }
            }
        }
        if (!any) continue;
        // The cap removes rounding excess from the summed partial spans.
        for (int x = spanX0; x < spanX1; ++x) mask.Ref(x, y) = std::min(1.0f, row[x]);
    }
    return mask;
}

Mask Stroke(const Path& path, float strokeWidth, int width, int height, bool closed) {
    // Each segment becomes a rectangle and each joint a disc, all wound the same
    // way so the non-zero fill is their union.
    Path pieces;
    const float r = strokeWidth * 0.5f;
    // With mixed directions, overlapping pieces could add up to a winding of 0 and leave a hole,
    // so negative ones are reversed.
    auto addPositive = [&](std::vector<Vector2> pts) {
        if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
        pieces.AddPolygon(pts);
    };
    for (const auto& contour : path.contours()) {
        const size_t n = contour.size();
        // Must come before n - 1, which would wrap around for an empty contour. A single point in
        // an open stroke has no segments and becomes a dot.
        if (n == 0) continue;
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const Vector2 a = contour[i], b = contour[(i + 1) % n];
            const float len = Dist(a, b);
            // Coinciding points have no direction to divide by; the disc below still covers them.
            if (len <= 1e-4f) continue;
            // The segment's normal, scaled to half the stroke width, gives the offset to either
            // side of the line.
            const Vector2 nrm{-(b.y - a.y) / len * r, (b.x - a.x) / len * r};
            addPositive({a + nrm, b + nrm, b - nrm, a - nrm});
        }
        for (const Vector2& p : contour) {
            Path disc;
            disc.AddCircle(p, r);
            addPositive(disc.contours().front());
        }
    }
    return Fill(pieces, width, height, FillRule::NonZero);
}

// ---- Bitmap ----

Bitmap::Bitmap(int width, int height, Rgba8 fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill) {}

void Bitmap::Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const float sa = Clamp01(c.a * coverage);
    if (sa <= 0) return;
    Rgba8& d = At(x, y);
    // An opaque source hides what is below, and a fully transparent pixel has no visible colour to
    // mix in, so both cases simply store the source.
    if (sa >= 1.0f || d.a == 0) {
        d = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(sa)};
        return;
    }
    const float da = d.a / 255.0f;
    // Half coverage over an opaque pixel gives 0.5 + 1 * 0.5 = 1; over alpha 0.5 it gives 0.75.
    // The channels are divided by this to return to straight alpha.
    const float outA = sa + da * (1 - sa);
    auto channel = [&](float sc, std::uint8_t dc) {
        return ToByte((sc * sa + dc / 255.0f * da * (1 - sa)) / outA);
    };
    d = {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), ToByte(outA)};
}

void Bitmap::Composite(const Mask& mask, Color c, int dx, int dy) {
    for (int y = mask.y0(); y < mask.y1(); ++y)
        for (int x = mask.x0(); x < mask.x1(); ++x) {
            const float cov = mask.data()[static_cast<size_t>(y) * mask.width() + x];
            if (cov > 0) Blend(x + dx, y + dy, c, cov);
        }
}

void Bitmap::Composite(const Mask& mask, const std::function<Color(float, float)>& paint, int dx, int dy) {
    for (int y = mask.y0(); y < mask.y1(); ++y)
        for (int x = mask.x0(); x < mask.x1(); ++x) {
            const float cov = mask.data()[static_cast<size_t>(y) * mask.width() + x];
            // The paint function gets the pixel centre in mask coordinates, before dx and dy, so a
            // gradient moves along with its shape.
            if (cov > 0) Blend(x + dx, y + dy, paint(x + 0.5f, y + 0.5f), cov);
        }
}

void Bitmap::Draw(const Bitmap& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const Rgba8& p = src.At(x, y);
            if (p.a == 0) continue;
            Blend(x + dx, y + dy, {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f}, opacity);
        }
}

void Bitmap::BleedEdges(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        // Reads come from the old pixels and writes go to the copy, so colour spreads one pixel
        // per pass instead of running along the scan direction.
        std::vector<Rgba8> next = m_pixels;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const Rgba8& self = At(x, y);
                if (self.a != 0 || (self.r | self.g | self.b)) continue;
                int r = 0, g = 0, b = 0, count = 0;
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox) {
                        const int nx = x + ox, ny = y + oy;
                        if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height) continue;
                        const Rgba8& p = At(nx, ny);
                        // Blank neighbours are left out of the average, as they would pull it
                        // towards black. Opaque black still counts because its alpha is not zero.
                        if (p.a == 0 && !(p.r | p.g | p.b)) continue;
                        r += p.r, g += p.g, b += p.b, ++count;
                    }
                if (count > 0)
                    next[static_cast<size_t>(y) * m_width + x] = {
                        static_cast<std::uint8_t>(r / count), static_cast<std::uint8_t>(g / count),
                        static_cast<std::uint8_t>(b / count), 0};
            }
        m_pixels.swap(next);
    }
}

Bitmap Bitmap::Resized(int width, int height) const {
    // Box-filtered downscale (or bilinear upscale) in premultiplied space.
    Bitmap out(width, height);
    if (m_width == 0 || m_height == 0) return out;
    const float sx = static_cast<float>(m_width) / width, sy = static_cast<float>(m_height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The source pixels under this target pixel: from 4 wide to 2, x = 1 covers columns 2
            // and 3. The max keeps at least one column when enlarging.
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
            float r = 0, g = 0, b = 0, a = 0;
            int count = 0;
            for (int yy = y0; yy < std::min(y1, m_height); ++yy)
                for (int xx = x0; xx < std::min(x1, m_width); ++xx) {
                    const Rgba8& p = At(xx, yy);
                    const float pa = p.a / 255.0f;
                    // Weighting by alpha stops the hidden colour of transparent pixels from
                    // tinting the result. Dividing by the alpha sum restores 0..255 colour, while
                    // alpha itself is averaged over the pixel count.
                    r += p.r * pa, g += p.g * pa, b += p.b * pa, a += pa;
                    ++count;
                }
            // A fully transparent box keeps the default empty pixel and avoids dividing by zero.
            if (count == 0 || a <= 0) continue;
            out.At(x, y) = {static_cast<std::uint8_t>(r / a), static_cast<std::uint8_t>(g / a),
                            static_cast<std::uint8_t>(b / a), ToByte(a / count)};
        }
    return out;
}

}  // namespace platform::render
