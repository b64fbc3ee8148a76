/*
 * Gives the engine its arithmetic on small structs that are copied freely and own nothing.
 * Equality compares fields exactly, with no tolerance, so results that differ only by rounding are
 * unequal. AffineTransform carries points between coordinate spaces: operator* chains transforms,
 * inverse() leads back, and transformRect() sends a rectangle's corners through apply() to find an
 * upright bounding box. Default values carry meaning, such as white, the identity transform or
 * ordinary alpha blending.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Small value types used across the engine: points, sizes, rectangles, colours,
// affine transforms, blend functions and colour masks. All lengths are design
// points unless a name says pixels.
namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no check for zero: dividing by 0 gives infinities, or NaN for a component that is 0
    // itself.
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    bool operator!=(Vec2 o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(Size o) const { return width == o.width && height == o.height; }
    bool operator!=(Size o) const { return !(*this == o); }
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    // Sizes are stored as given. With a negative width or height the maximum falls below the
    // minimum, and containsPoint() is then false for every point.
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2; }
    // Edges included, like a finger on the border of a button.
    bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Rectangles that only touch count as intersecting: spans 0..10 and 10..20 meet because 10
        // < 10 is false.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool operator==(const Rect& r) const { return origin == r.origin && size == r.size; }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t cr, uint8_t cg, uint8_t cb) : r(cr), g(cg), b(cb) {}
    bool operator==(Color3B o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(Color3B o) const { return !(*this == o); }
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
    static constexpr Color3B red() { return {255, 0, 0}; }
    static constexpr Color3B green() { return {0, 255, 0}; }
    static constexpr Color3B blue() { return {0, 0, 255}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t cr, uint8_t cg, uint8_t cb, uint8_t ca) : r(cr), g(cg), b(cb), a(ca) {}
    bool operator==(Color4B o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Colour with float channels 0..1 (render-texture clears).
struct Color4F {
    // Unlike the byte colours, which default to opaque white, this one defaults to transparent
    // black.
    float r = 0, g = 0, b = 0, a = 0;
    constexpr Color4F() = default;
    constexpr Color4F(float cr, float cg, float cb, float ca) : r(cr), g(cg), b(cb), a(ca) {}
    bool operator==(Color4F o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity, which identity() and the fallback in inverse() rely on when
    // they return empty braces.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o): applies o first, then this.
    AffineTransform operator*(const AffineTransform& o) const {
        // The offset of o passes through this matrix too. With this scaling by 2 and o moving by
        // (5, 0), tx = 2 * 5 + 0 = 10; in the opposite order tx is 5.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse.
        // The identity comes back instead, and the caller gets no other sign of it.
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The new offset is the old one sent through the inverted matrix and negated. For scale 2
        // and tx = 10, ia is 0.5 and the new tx is -5, so x = 10 maps back to 0.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
    bool operator!=(const AffineTransform& o) const { return !(*this == o); }
    static AffineTransform identity() { return {}; }
};

// Bounding rectangle of r after t.
inline Rect transformRect(const Rect& r, const AffineTransform& t) {
    // All four corners are needed, since under rotation or skew any of them can become an extreme.
    Vec2 p[4] = {t.apply({r.getMinX(), r.getMinY()}), t.apply({r.getMaxX(), r.getMinY()}),
                 t.apply({r.getMinX(), r.getMaxY()}), t.apply({r.getMaxX(), r.getMaxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    // A quarter turn with x' = -y and y' = x takes the rectangle (0, 0, 4, 2) to x from -2 to 0
    // and y from 0 to 4, giving (-2, 0, 2, 4).
    return {x0, y0, x1 - x0, y1 - y0};
}

// Blend factors the renderer maps onto its API (GL_ZERO, GL_ONE, ...).
enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    DstColor,
    OneMinusDstColor,
};

struct BlendFunc {
    // These defaults repeat alphaNonPremultiplied(), so change both together.
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(BlendFunc o) const { return src == o.src && dst == o.dst; }
    bool operator!=(BlendFunc o) const { return !(*this == o); }
    // Straight (non-premultiplied) alpha: the default for every node.
    static constexpr BlendFunc alphaNonPremultiplied() {
        return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
    }
    // The factor One keeps what is already drawn in full, and the source is added on top, weighted
    // by its alpha.
    static constexpr BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
};

// Which colour channels a draw writes.
struct ColorMask {
    bool r = true, g = true, b = true, a = true;
    bool operator==(ColorMask o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(ColorMask o) const { return !(*this == o); }
    static constexpr ColorMask all() { return {true, true, true, true}; }
    static constexpr ColorMask alphaOnly() { return {false, false, false, true}; }
};

}  // namespace engine
