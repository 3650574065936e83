// Plane geometry for the worlds: Point, an integer point, and XMatrix, a 3 x 3
// matrix holding an affine transform of the plane. Points are row vectors
// [x y 1] multiplied on the right (p * M), so a transform's translation sits
// in its third row and p * (a * b) applies a first, then b. Both are plain
// values; copying copies every element.
#pragma once

#include <cstdint>
#include <ostream>

struct Point {
  Point() = default;
  Point(std::int16_t xx, std::int16_t yy) : x(xx), y(yy) {}

  std::int16_t x = 0;
  std::int16_t y = 0;
};

// Writes "(x,y)": no spaces, no line end.
std::ostream& operator<<(std::ostream& out, const Point& p);

class XMatrix {
 public:
  // All nine elements 0.0: a cleared matrix, not the identity.
  XMatrix() = default;

  void Clear();
  void Identity();

  // Element [i][j] (row i, column j). REQUIRES: 0 <= i, j <= 2 (unchecked).
  double& operator()(int i, int j) { return _val[i][j]; }
  const double& operator()(int i, int j) const { return _val[i][j]; }

  // Each builder overwrites the whole matrix; combine transforms with the
  // product only.
  void Translate(double tx, double ty);
  void Scale(double sx, double sy);
  // Turns by theta radians from the x axis toward the y axis.
  void Rotate(double theta);
  // Rotation by theta about (x, y).
  void RotateAboutPoint(double theta, double x, double y);

 private:
  double _val[3][3] = {};
};

// One line per row, each element in the stream's current double format and
// followed by one space, each row ended by endl.
std::ostream& operator<<(std::ostream& out, const XMatrix& m);

// The product a * b, each element summed in column order.
XMatrix operator*(const XMatrix& a, const XMatrix& b);

// p transformed by m, each coordinate the sum of two products and then the
// translation, rounded half away from zero (the third column is not used).
// REQUIRES: both coordinates round into the 16-bit range (RoundFits); a
// point outside it cannot be represented, so the product stops the program
// (module XMATRIX) rather than answer a clipped point.
Point operator*(const Point& p, const XMatrix& m);

// True when Round(v) is exact, that is -32768.5 < v < 32767.5 (false for
// NaN). Round itself saturates beyond that range.
bool RoundFits(double v);
