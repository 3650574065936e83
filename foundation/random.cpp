#define EVO_MODULE "RANDOM"
#include "foundation/random.h"

#include "foundation/evocore.h"

namespace {

constexpr int kWords = 31;
constexpr int kSeparation = 3;
constexpr int kWarmUpDraws = 10 * kWords;
constexpr std::uint32_t kMultiplier = 1103515245;
constexpr std::uint32_t kIncrement = 12345;

// Word arithmetic is modulo 2^32: it is done on unsigned values, and the
// conversion back to the signed words is exact modulo 2^32.
constexpr std::uint32_t Word(std::int32_t w) { return static_cast<std::uint32_t>(w); }

constexpr std::uint32_t Draw(RandomTable& words, int& front, int& rear) {
  words[front] = static_cast<std::int32_t>(Word(words[front]) + Word(words[rear]));
  std::uint32_t k = (Word(words[front]) >> 1) & 0x7fffffff;
  if (++front >= kWords) {
    front = 0;
    ++rear;
  } else if (++rear >= kWords) {
    rear = 0;
  }
  return k;
}

// Fills the table from the seed and warms it up; returns the low 16 bits of
// the word the recurrence gives after the last one (the derived next seed).
constexpr std::uint16_t Seed(RandomTable& words, int& front, int& rear, std::uint16_t seed) {
  words[0] = seed;
  for (int i = 1; i < kWords; ++i) {
    words[i] = static_cast<std::int32_t>(Word(words[i - 1]) * kMultiplier + kIncrement);
  }
  auto next = static_cast<std::uint16_t>(Word(words[kWords - 1]) * kMultiplier + kIncrement);
  front = kSeparation;
  rear = 0;
  for (int i = 0; i < kWarmUpDraws; ++i) Draw(words, front, rear);
  return next;
}

constexpr RandomTable SeededWithOne() {
  RandomTable words{};
  int front = 0;
  int rear = 0;
  Seed(words, front, rear, 1);
  return words;
}

// IRand's value of the draw that made word w: (w >> 1) * 32767 >> 31, the
// truncated product of DRand and 32767, exact in 64 bits.
inline std::int16_t DrawnInteger(std::uint32_t w) {
  return static_cast<std::int16_t>((std::uint64_t{w >> 1} * 32767u) >> 31);
}

// Seeding is a whole number of turns of the table, so the positions after it
// are the starting ones.
int front = kSeparation;
int rear = 0;

}  // namespace

// Computed at compile time: an unseeded program draws the stream of seed 1,
// whatever the order of start-up.
RandomTable Rstate = SeededWithOne();

void SIRand(std::int16_t seed) {
  std::int16_t copy = seed;
  SDRand(&copy);
}

void SDRand(std::int16_t* seed) {
  std::uint16_t next = Seed(Rstate, front, rear, static_cast<std::uint16_t>(*seed));
  *seed = static_cast<std::int16_t>(next);
}

double DRand() { return Draw(Rstate, front, rear) / 2147483648.0; }

std::int16_t IRand() {
  // Exact in double precision, so the truncation equals (k * 32767) >> 31.
  return static_cast<std::int16_t>(DRand() * 32767.0);
}

void IRands(std::int16_t* out, std::int32_t count) {
  // Draw after draw as Draw makes them, the table walked in runs in which
  // neither index wraps (the rear lies kSeparation words behind the front),
  // so that a draw is two loads, an add, a store and a product.
  int f = front;
  std::int32_t k = 0;
  while (k < count) {
    const int gap = f < kSeparation ? kWords - kSeparation : -kSeparation;
    const int limit = f < kSeparation ? kSeparation : kWords;
    const int end = count - k < limit - f ? f + (count - k) : limit;
    for (; f < end; ++f, ++k) {
      const std::uint32_t sum = Word(Rstate[f]) + Word(Rstate[f + gap]);
      Rstate[f] = static_cast<std::int32_t>(sum);
      out[k] = DrawnInteger(sum);
    }
    if (f == kWords) f = 0;
  }
  front = f;
  rear = f >= kSeparation ? f - kSeparation : f - kSeparation + kWords;
}

std::int16_t Getptr() { return static_cast<std::int16_t>(front); }

void Setptr(std::int16_t n) {
  EVO_ASSERT(n >= 0 && n < 31);  // an index outside the table would corrupt memory
  front = n;
  rear = n - kSeparation;
  if (rear < 0) rear += kWords;
}
