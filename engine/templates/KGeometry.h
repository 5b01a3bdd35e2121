// Point and rectangle values passed between the engine and the game, the
// Windows rectangle helpers, and the numeric helpers for angles, extremes and
// rounding up to a step.
//
// The values cross the boundary between the deliverables by value, so each
// keeps its field order and has no table of virtual operations.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

#include "platform/win_types.h"

template <class T>
struct KTPoint {
  T x = 0;
  T y = 0;

  KTPoint() = default;
  KTPoint(T px, T py) : x(px), y(py) {}

  KTPoint operator+(const KTPoint& other) const
    requires std::same_as<T, double>
  {
    return KTPoint(x + other.x, y + other.y);
  }
  KTPoint operator-(const KTPoint& other) const
    requires std::same_as<T, double>
  {
    return KTPoint(x - other.x, y - other.y);
  }
  KTPoint operator*(double s) const
    requires std::same_as<T, double>
  {
    return KTPoint(x * s, y * s);
  }
};

struct KGPointInt {
  std::int32_t x = 0;
  std::int32_t y = 0;

  KGPointInt() = default;
  KGPointInt(std::int32_t px, std::int32_t py) : x(px), y(py) {}
};

struct KGPointReal {
  double x = 0.0;
  double y = 0.0;

  KGPointReal() = default;
  KGPointReal(double px, double py) : x(px), y(py) {}
  KGPointReal(const KGPointInt& p) : x(p.x), y(p.y) {}

  KGPointReal& operator=(const KGPointInt& p) {
    x = p.x;
    y = p.y;
    return *this;
  }

  KGPointReal operator+(const KGPointReal& other) const { return {x + other.x, y + other.y}; }
  KGPointReal operator-(const KGPointReal& other) const { return {x - other.x, y - other.y}; }
  KGPointReal operator*(double s) const { return {x * s, y * s}; }

  // Both conversions truncate toward zero, as a C cast to int does.
  operator KGPointInt() const { return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}; }
  operator POINT() const { return {static_cast<LONG>(x), static_cast<LONG>(y)}; }
};

// Unlike the other points, + and - change the left operand: callers written
// against this type rely on that.
struct KPoint {
  float x = 0.0f;
  float y = 0.0f;

  KPoint() = default;
  KPoint(float px, float py) : x(px), y(py) {}

  bool operator==(const KPoint& other) const { return x == other.x && y == other.y; }

  KPoint& operator+(const KPoint& other) {
    x += other.x;
    y += other.y;
    return *this;
  }
  KPoint& operator-(const KPoint& other) {
    x -= other.x;
    y -= other.y;
    return *this;
  }
};

// Right and bottom are edges, not last pixels: width = right - left.
template <class T>
struct KTRect {
  T left = 0;
  T top = 0;
  T right = 0;
  T bottom = 0;

  KTRect() = default;
  KTRect(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}
  KTRect(const KTPoint<T>& p1, const KTPoint<T>& p2)
      : left(p1.x), top(p1.y), right(p2.x), bottom(p2.y) {}

  T Width() const { return right - left; }
  T Height() const { return bottom - top; }

  KTRect& operator+=(const KGPointReal& p)
    requires std::same_as<T, double>
  {
    left += p.x;
    right += p.x;
    top += p.y;
    bottom += p.y;
    return *this;
  }
  KTRect& operator-=(const KGPointReal& p)
    requires std::same_as<T, double>
  {
    return *this += KGPointReal(-p.x, -p.y);
  }
};

struct KRect {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  KRect() = default;
  KRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
  KRect(const RECT& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}

  KRect& operator=(const RECT& r) { return *this = KRect(r); }

  double Width() const { return right - left; }
  double Height() const { return bottom - top; }

  KRect operator+(const KGPointReal& p) const { return KRect(*this) += p; }
  KRect& operator+=(const KGPointReal& p) {
    left += p.x;
    right += p.x;
    top += p.y;
    bottom += p.y;
    return *this;
  }
};

inline RECT CreateRECT(int left, int top, int right, int bottom) {
  return RECT{left, top, right, bottom};
}

inline RECT CreateRECTWH(int left, int top, int width, int height) {
  return RECT{left, top, left + width, top + height};
}

// Shared edges count as inside; an inverted inner rectangle never fits.
inline bool RectInsideRect(RECT inner, RECT outer) {
  const bool wellFormed = inner.right >= inner.left && inner.bottom >= inner.top;
  return wellFormed && inner.left >= outer.left && inner.right <= outer.right &&
         inner.top >= outer.top && inner.bottom <= outer.bottom;
}

// A full turn in radians: 2 pi rounded to the nearest float, so that a float
// angle of exactly one turn normalises to 0.
inline constexpr double kFullTurnRadians = 6.2831854820251465;
inline constexpr double kFullTurnDegrees = 360.0;

namespace kgeometry_detail {

// Brings an angle into [0, turn). The sum for negative angles is rounded to
// float once; when that rounding lands on the full turn the answer is 0.
// Angles already in range (and NaN) come back untouched.
inline float NormalizeAngle(float angle, double turn) {
  if (angle < 0.0f) {
    const float wrapped = static_cast<float>(static_cast<float>(std::fmod(angle, turn)) + turn);
    return static_cast<double>(wrapped) == turn ? 0.0f : wrapped;
  }
  if (angle >= turn) return static_cast<float>(std::fmod(angle, turn));
  return angle;
}

}  // namespace kgeometry_detail

inline float NormalizeDegrees(float angle) {
  return kgeometry_detail::NormalizeAngle(angle, kFullTurnDegrees);
}

inline float NormalizeRadians(float angle) {
  return kgeometry_detail::NormalizeAngle(angle, kFullTurnRadians);
}

// The signed turn of at most half a circle from `from` to `to`, in radians.
// At exactly half a turn the way round opposite to the direct difference wins.
inline float ShortestAngleDelta(float from, float to) {
  const float direct = NormalizeRadians(to) - NormalizeRadians(from);
  float otherWay = static_cast<float>(kFullTurnRadians - std::fabs(direct));
  if (direct > 0.0f) otherWay = -otherWay;
  return std::fabs(otherWay) <= std::fabs(direct) ? otherWay : direct;
}

namespace kgeometry_detail {

// The first index whose value `better` prefers over every earlier one; a
// strict test, so ties keep the first and a NaN never takes over.
template <class Better>
int IndexOfBest(const double* values, int count, Better better) {
  if (count < 1) return -1;
  int best = 0;
  for (int i = 1; i < count; ++i) {
    if (better(values[i], values[best])) best = i;
  }
  return best;
}

}  // namespace kgeometry_detail

inline int IndexOfMinimum(const double* values, int count) {
  return kgeometry_detail::IndexOfBest(values, count, [](double v, double best) { return best > v; });
}

inline int IndexOfMaximum(const double* values, int count) {
  return kgeometry_detail::IndexOfBest(values, count, [](double v, double best) { return best < v; });
}

// The remainder takes the sign of the value, so a negative value rounds
// toward zero, which is up. `multiple` must be above 0.
inline int RoundUpToMultiple(int value, int multiple) {
  const int remainder = value % multiple;
  if (remainder == 0) return value;
  if (value < 0) return value - remainder;
  return value - remainder + multiple;
}

inline double RoundUpToMultipleReal(double value, double multiple) {
  const double remainder = std::fmod(value, multiple);
  if (remainder == 0.0) return value;
  if (value < 0.0) return value - remainder;
  return value - remainder + multiple;
}
