#pragma once

#include <cmath>

// A plane vector of two floats for positions, velocities and directions.
//
// Squares and products are summed in double and only the result is rounded to
// float: components near the ends of float's range (3e20 or 3e-30) still have a
// length, and Dot and Cross keep what cancellation leaves over.
class CVector2 {
public:
    float x;
    float y;

    constexpr CVector2(float x, float y) : x(x), y(y) {}

    constexpr CVector2 &operator+=(CVector2 b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    constexpr CVector2 &operator-=(CVector2 b)
    {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    constexpr CVector2 &operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr CVector2 &operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    constexpr CVector2 operator-() const { return CVector2(-x, -y); }

    friend constexpr CVector2 operator+(CVector2 a, CVector2 b) { return a += b; }
    friend constexpr CVector2 operator-(CVector2 a, CVector2 b) { return a -= b; }
    friend constexpr CVector2 operator*(CVector2 a, float s) { return a *= s; }
    friend constexpr CVector2 operator/(CVector2 a, float s) { return a /= s; }

    // Can overflow to infinity where Length() is still finite.
    constexpr float LengthSquared() const
    {
        return static_cast<float>(double{x} * x + double{y} * y);
    }
    float Length() const { return static_cast<float>(std::sqrt(double{x} * x + double{y} * y)); }
    // Direction in radians, -pi .. pi, measured from the x axis toward y.
    float Angle() const { return static_cast<float>(std::atan2(double{y}, double{x})); }

    // Turns the vector to the absolute direction angle (radians), keeping its
    // length; the zero vector stays zero.
    void SetAngle(float angle)
    {
        const float length = Length();
        x = static_cast<float>(std::cos(double{angle}) * length);
        y = static_cast<float>(std::sin(double{angle}) * length);
    }

    // Scales to length 1. There is no guard: the zero vector becomes not-a-number.
    void Normalize()
    {
        const float length = Length();
        x /= length;
        y /= length;
    }

    constexpr float Dot(CVector2 b) const
    {
        return static_cast<float>(double{x} * b.x + double{y} * b.y);
    }
    // The z component of the three-dimensional cross product: positive when b
    // lies counter-clockwise of this vector with y pointing up.
    constexpr float Cross(CVector2 b) const
    {
        return static_cast<float>(double{x} * b.y - double{y} * b.x);
    }
};
