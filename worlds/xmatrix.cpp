// Builds affine matrices and applies them to integer points. The builders start from Identity,
// which starts from Clear, so nothing of an earlier transform survives. Work stays in double until
// a point is multiplied, where each coordinate is range-checked and then rounded.
#define EVO_MODULE "XMATRIX"
#include "worlds/xmatrix.h"

#include <cmath>

#include "foundation/evocore.h"

std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "(" << p.x << "," << p.y << ")";
}

void XMatrix::Clear() {
  for (auto& row : _val) {
    for (double& element : row) element = 0.0;
  }
}

void XMatrix::Identity() {
  Clear();
  for (int i = 0; i < 3; ++i) _val[i][i] = 1.0;
}

void XMatrix::Translate(double tx, double ty) {
  Identity();
  _val[2][0] = tx;
  _val[2][1] = ty;
}

void XMatrix::Scale(double sx, double sy) {
  Identity();
  _val[0][0] = sx;
  _val[1][1] = sy;
}

void XMatrix::Rotate(double theta) {
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  Identity();
  _val[0][0] = c;
  _val[0][1] = s;
  _val[1][0] = -s;
  _val[1][1] = c;
}

// Folds moving (x, y) to the origin, rotating and moving back into one matrix, so (x, y) maps to
// itself. A quarter turn about (10, 10) has c about 0 and s = 1, so the translation is (20, 0) and
// (10, 9) goes to (11, 10).
void XMatrix::RotateAboutPoint(double theta, double x, double y) {
  Rotate(theta);
  const double c = _val[0][0];
  const double s = _val[0][1];
  _val[2][0] = s * y + (1 - c) * x;
  _val[2][1] = (1 - c) * y - s * x;
}

std::ostream& operator<<(std::ostream& out, const XMatrix& m) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out << m(i, j) << " ";
    out << std::endl;
  }
  return out;
}

XMatrix operator*(const XMatrix& a, const XMatrix& b) {
  XMatrix product;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      product(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
    }
  }
  return product;
}

bool RoundFits(double v) { return v > -32768.5 && v < 32767.5; }

Point operator*(const Point& p, const XMatrix& m) {
  const double x = m(0, 0) * p.x + m(1, 0) * p.y + m(2, 0);
  const double y = m(0, 1) * p.x + m(1, 1) * p.y + m(2, 1);
  EVO_ASSERT(RoundFits(x));
  EVO_ASSERT(RoundFits(y));
  return Point(Round(x), Round(y));
}
