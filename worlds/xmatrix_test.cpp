/*
 * Checks 3x3 matrix transforms of integer points, along with their text output and overflow
 * checks. Small helpers build one matrix each, and the tests multiply points or other matrices by
 * them and compare the results. Points act as row vectors, so offsets sit in the bottom row and
 * the left factor of a product applies first. The final tests cover the 16-bit limit, first
 * through the range predicate and then through the process exit it triggers.
 */
#include "worlds/xmatrix.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = std::numbers::pi;

// No Identity() call is needed first: Translate sets all nine entries, including the ones on the
// diagonal.
XMatrix Translation(double tx, double ty) {
  XMatrix m;
  m.Translate(tx, ty);
  return m;
}

XMatrix Scaling(double sx, double sy) {
  XMatrix m;
  m.Scale(sx, sy);
  return m;
}

XMatrix Rotation(double theta) {
  XMatrix m;
  m.Rotate(theta);
  return m;
}

XMatrix RotationAbout(double theta, double x, double y) {
  XMatrix m;
  m.RotateAboutPoint(theta, x, y);
  return m;
}

XMatrix IdentityMatrix() {
  XMatrix m;
  m.Identity();
  return m;
}

std::string Text(const Point& p) {
  std::ostringstream out;
  out << p;
  return out.str();
}

// Halves round away from zero: 1 + 2.5 = 3.5 gives 4, and -3.5 gives -4. The two mixed cases pin
// the order of composition, since swapping the factors would change their results.
TEST(PointTimesMatrixTest, TransformsAndRounds) {
  struct Case {
    const char* what;
    Point in;
    XMatrix m;
    Point out;
  } cases[] = {
      {"cleared matrix", {7, -9}, XMatrix(), {0, 0}},
      {"identity", {3, -4}, IdentityMatrix(), {3, -4}},
      {"translate rounds 3.5 up", {1, 1}, Translation(2.5, -1), {4, 0}},
      {"translate rounds -3.5 down", {-1, -1}, Translation(-2.5, 1), {-4, 0}},
      {"scale", {1, 1}, Scaling(2, 3), {2, 3}},
      {"quarter turn of x", {1, 0}, Rotation(kPi / 2), {0, 1}},
      {"quarter turn of y", {0, 1}, Rotation(kPi / 2), {-1, 0}},
      {"about a point", {10, 9}, RotationAbout(kPi / 2, 10, 10), {11, 10}},
      {"centre stays", {10, 10}, RotationAbout(kPi / 2, 10, 10), {10, 10}},
      {"translate then rotate", {0, 0}, Translation(1, 0) * Rotation(kPi / 2), {0, 1}},
      {"rotate then translate", {1, 0}, Rotation(kPi / 2) * Translation(1, 0), {1, 1}},
      {"largest coordinate", {32767, -32768}, IdentityMatrix(), {32767, -32768}},
  };
  for (Case& c : cases) {
    Point p = c.in * c.m;
    EXPECT_EQ(p.x, c.out.x) << c.what;
    EXPECT_EQ(p.y, c.out.y) << c.what;
  }
}

TEST(XMatrixTest, ProductSumsRowTimesColumn) {
  XMatrix a;
  XMatrix b;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      a(i, j) = 3 * i + j + 1;  // 1..9
      // Upper triangular, so a * b differs from b * a: entry (0,2) is 1*1 + 2*1 + 3*2 = 9.
      b(i, j) = i == j ? 2 : (i < j ? 1 : 0);
    }
  }
  const XMatrix p = a * b;
  const double expected[3][3] = {{2, 5, 9}, {8, 14, 21}, {14, 23, 33}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(p(i, j), expected[i][j]) << i << "," << j;
  }
}

TEST(XMatrixTest, BuildersOverwriteTheWholeMatrix) {
  // Starts with 5 and 6 on the diagonal, which would survive if Translate composed with the old
  // contents.
  XMatrix m = Scaling(5, 6) * Translation(7, 8);
  m.Translate(1, 2);
  const double expected[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 2, 1}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m(i, j), expected[i][j]) << i << "," << j;
  }
  m.Clear();
  EXPECT_EQ(m(2, 2), 0.0);
}

TEST(XMatrixTest, RotateAboutPointUsesTheStoredCosineAndSine) {
  const XMatrix m = RotationAbout(kPi / 2, 10, 10);
  // In doubles this is about 6e-17, not 0, so the exact comparisons below hold only if the matrix
  // is computed with the same arithmetic.
  const double c = std::cos(kPi / 2);
  EXPECT_EQ(m(0, 0), c);
  EXPECT_EQ(m(0, 1), 1.0);
  EXPECT_EQ(m(1, 0), -1.0);
  EXPECT_EQ(m(2, 0), 1.0 * 10 + (1 - c) * 10);
  EXPECT_EQ(m(2, 1), (1 - c) * 10 - 1.0 * 10);
  EXPECT_EQ(m(2, 2), 1.0);
}

TEST(StreamOutputTest, PointIsWrittenWithoutSpacesOrLineEnd) {
  EXPECT_EQ(Text(Point(3, -4)), "(3,-4)");
  EXPECT_EQ(Text(Point()), "(0,0)");
}

TEST(StreamOutputTest, MatrixIsWrittenRowByRowInTheStreamsFormat) {
  std::ostringstream out;
  out << IdentityMatrix();
  EXPECT_EQ(out.str(), "1 0 0 \n0 1 0 \n0 0 1 \n");

  std::ostringstream precise;
  precise.precision(3);
  precise << Translation(2.0 / 3, -1e-7);
  EXPECT_EQ(precise.str(), "1 0 0 \n0 1 0 \n0.667 -1e-07 1 \n");
}

// A value fits if it rounds into -32768..32767; 32767.5 would become 32768.
TEST(RoundFitsTest, MatchesTheSixteenBitRangeOfRound) {
  EXPECT_TRUE(RoundFits(32767.49));
  EXPECT_FALSE(RoundFits(32767.5));
  EXPECT_TRUE(RoundFits(-32768.49));
  EXPECT_FALSE(RoundFits(-32768.5));
  EXPECT_FALSE(RoundFits(NAN));
  EXPECT_FALSE(RoundFits(INFINITY));
}

TEST(PointTimesMatrixDeathTest, CoordinateBeyondSixteenBitsStops) {
  EXPECT_EXIT(Point(32767, 0) * Translation(1, 0), testing::ExitedWithCode(3),
              "Assertion failed: RoundFits\\(x\\), file XMATRIX");
  // x stays 0 here, so only the y check can fail.
  EXPECT_EXIT(Point(0, -32768) * Translation(0, -1), testing::ExitedWithCode(3),
              "Assertion failed: RoundFits\\(y\\), file XMATRIX");
  EXPECT_EXIT(Point(1, 1) * Scaling(NAN, 1), testing::ExitedWithCode(3),
              "Assertion failed: RoundFits\\(x\\), file XMATRIX");
}

}  // namespace
