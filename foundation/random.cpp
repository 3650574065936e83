#define EVO_MODULE "RANDOM"
#include "foundation/random.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace evo_random_detail {

void IRandsPlain(std::int16_t* out, std::int32_t count) {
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

#if defined(__SSE2__)
namespace {

// DrawnInteger of four words at once. With h = w >> 1, the value is
// floor((h - h / 2^15) / 2^16), and taking ceil(h / 2^15) for h / 2^15
// leaves it unchanged: h - ceil(h / 2^15) is the integer at or just below
// h - h / 2^15, and no multiple of 2^16 lies between them. Every step stays
// inside 32 bits (h + 32767 < 2^32).
inline __m128i DrawnIntegers(__m128i words) {
  const __m128i half = _mm_srli_epi32(words, 1);
  const __m128i up = _mm_srli_epi32(_mm_add_epi32(half, _mm_set1_epi32(32767)), 15);
  return _mm_srli_epi32(_mm_sub_epi32(half, up), 16);
}

// The four words from index i. REQUIRES: 0 <= i <= 27.
inline __m128i LoadWords(int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(Rstate.data() + i)); }

// Adds the rear words to the four words from word and stores the sums (a
// zero rear lane leaves its word as it is); returns the sums' values in the
// low four 16-bit lanes. REQUIRES: the four words lie inside the table.
inline __m128i Step(std::int32_t* word, __m128i rearWords, __m128i& sums) {
  sums = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(word)), rearWords);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(word), sums);
  const __m128i values = DrawnIntegers(sums);
  return _mm_packs_epi32(values, values);
}

// A full step, which stores its three new words only: the next step's load
// starts at the fourth, and a load that overlapped this step's store would
// wait for the store to reach the cache instead of taking its value.
inline __m128i StepOfThree(std::int32_t* word, __m128i rearWords, __m128i& sums) {
  sums = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(word)), rearWords);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(word), sums);
  word[2] = _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  const __m128i values = DrawnIntegers(sums);
  return _mm_packs_epi32(values, values);
}

// kLaneMasks[from][n]: all ones in the lanes from .. from + n - 1.
struct alignas(16) LaneMask {
  std::int32_t lanes[4];
};
constexpr std::array<std::array<LaneMask, 4>, 4> kLaneMasks = [] {
  std::array<std::array<LaneMask, 4>, 4> masks{};
  for (int from = 0; from < 4; ++from) {
    for (int n = 0; from + n <= 4 && n < 4; ++n) {
      for (int i = from; i < from + n; ++i) masks[from][n].lanes[i] = -1;
    }
  }
  return masks;
}();

inline __m128i Lanes(int from, int n) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneMasks[from][n].lanes));
}

// Stores the first n (1 to 3) 16-bit values.
inline void StoreValues(std::int16_t* at, __m128i values, int n) {
  if (n == 1) {
    at[0] = static_cast<std::int16_t>(_mm_extract_epi16(values, 0));
    return;
  }
  const auto firstTwo = static_cast<std::uint32_t>(_mm_cvtsi128_si32(values));
  std::memcpy(at, &firstTwo, sizeof firstTwo);
  if (n == 3) at[2] = static_cast<std::int16_t>(_mm_extract_epi16(values, 2));
}

// One draw at front f, the rear found from f.
inline void DrawOne(std::int16_t* out, int& f) {
  const int r = f >= kSeparation ? f - kSeparation : f + kWords - kSeparation;
  const std::uint32_t sum = Word(Rstate[f]) + Word(Rstate[r]);
  Rstate[f] = static_cast<std::int32_t>(sum);
  *out = DrawnInteger(sum);
  if (++f == kWords) f = 0;
}

}  // namespace

void IRandsVector(std::int16_t* out, std::int32_t count) {
  // Word f needs only word f - 3, made three draws earlier, so the draws at
  // f, f + 1, f + 2 are one vector step on the four words from f, whose rear
  // lanes are the previous step's sums with the fourth lane cleared: a
  // cleared rear lane stores its word back unchanged. The turn's last one
  // to three words (28 to 30) take a step on the table's last four words,
  // with the rear lanes before them cleared; its sums give the rear words
  // of front 0. The fronts 1 and 2, whose rear words lie on both sides of
  // the table's end, are met only at the start and take single draws.
  int f = front;
  std::ptrdiff_t k = 0;
  while (k < count && (f == 1 || f == 2)) DrawOne(out + k++, f);
  const __m128i firstThree = Lanes(0, 3);
  __m128i rearWords = _mm_setzero_si128();
  if (f == 0) {
    rearWords = _mm_srli_si128(LoadWords(kWords - 4), 4);
  } else if (f >= kSeparation && f <= kWords - 4) {
    rearWords = _mm_and_si128(LoadWords(f - kSeparation), firstThree);
  }
  __m128i sums;
  // Full steps while the fourth value, a placeholder the next store
  // overwrites, has its place inside out.
  const std::ptrdiff_t lastFull = count - 4;
  std::int32_t* const lastStep = Rstate.data() + (kWords - 4);
  for (;;) {
    std::int32_t* word = Rstate.data() + f;
    for (; k <= lastFull && word <= lastStep; word += 3, k += 3) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), StepOfThree(word, rearWords, sums));
      rearWords = _mm_and_si128(sums, firstThree);
    }
    f = static_cast<int>(word - Rstate.data());
    const int left = static_cast<int>(count - k);
    if (left == 0) break;
    if (f > kWords - 4) {
      const int from = f - (kWords - 4);
      const int draws = std::min(kWords - f, left);
      const __m128i behind = _mm_and_si128(LoadWords(kWords - 4 - kSeparation), Lanes(from, draws));
      const __m128i values = Step(lastStep, behind, sums);
      StoreValues(out + k, _mm_srl_epi64(values, _mm_cvtsi32_si128(16 * from)), draws);
      k += draws;
      f += draws;
      if (f == kWords) f = 0;
      rearWords = _mm_srli_si128(sums, 4);
      continue;
    }
    // The call's last one to three draws.
    StoreValues(out + k, Step(Rstate.data() + f, _mm_and_si128(rearWords, Lanes(0, left)), sums), left);
    f += left;
    break;
  }
  front = f;
  rear = f >= kSeparation ? f - kSeparation : f - kSeparation + kWords;
}
#endif

}  // namespace evo_random_detail

void IRands(std::int16_t* out, std::int32_t count) {
#if defined(__SSE2__)
  evo_random_detail::IRandsVector(out, count);
#else
  evo_random_detail::IRandsPlain(out, count);
#endif
}

std::int16_t Getptr() { return static_cast<std::int16_t>(front); }

void Setptr(std::int16_t n) {
  EVO_ASSERT(n >= 0 && n < 31);  // an index outside the table would corrupt memory
  front = n;
  rear = n - kSeparation;
  if (rear < 0) rear += kWords;
}
