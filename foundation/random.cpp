#define EVO_MODULE "RANDOM"
#include "foundation/random.h"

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
// truncated product of DRand and 32767, without a 64-bit product. With
// x = w >> 1 = q * 2^16 + r, it is floor(q + r / 2^16 - x / 2^31), which is
// q, less 1 when r / 2^16 < x / 2^31; a loop of them runs on vectors.
inline std::int16_t DrawnInteger(std::uint32_t w) {
  const std::uint32_t x = w >> 1;
  return static_cast<std::int16_t>((x >> 16) - ((x & 0xffffu) << 15 < x));
}

// DrawnInteger of words[0 .. count - 1] into out.
void DrawnIntegers(const std::uint32_t* words, int count, std::int16_t* out) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0xffff);
  for (; k + 8 <= count; k += 8) {
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
      __m128i w;
      std::memcpy(&w, words + k + 4 * h, sizeof w);
      const __m128i x = _mm_srli_epi32(w, 1);
      const __m128i below = _mm_cmpgt_epi32(x, _mm_slli_epi32(_mm_and_si128(x, low), 15));  // -1 where 1 is taken
      half[h] = _mm_add_epi32(_mm_srli_epi32(x, 16), below);
    }
    const __m128i values = _mm_packs_epi32(half[0], half[1]);
    std::memcpy(out + k, &values, sizeof values);
  }
#endif
  for (; k < count; ++k) out[k] = DrawnInteger(words[k]);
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
  // The table read as a sequence, oldest word first, from the front: the
  // word at the rear is the one 28 places on. So draw k makes word
  // y[31 + k] = y[k] + y[28 + k] of the sequence, with no index to wrap.
  // The sequence starts in a doubled copy of the table at the front, so that
  // every copy has a fixed length; afterwards the table takes back its 31
  // youngest words, each into the place the draws would have put it.
  constexpr int kChunk = 256;
  std::uint32_t sequence[2 * kWords + kChunk];
  std::uint32_t youngest[2 * kWords];
  for (std::int32_t done = 0; done < count;) {
    const int m = count - done < kChunk ? count - done : kChunk;
    std::memcpy(sequence, Rstate.data(), sizeof Rstate);
    std::memcpy(sequence + kWords, Rstate.data(), sizeof Rstate);
    std::uint32_t* y = sequence + front;
    // The word three before is kept at hand rather than read back.
    std::uint32_t lag0 = y[kWords - 3], lag1 = y[kWords - 2], lag2 = y[kWords - 1];
    for (int k = 0; k < m; ++k) {
      const std::uint32_t sum = y[k] + lag0;
      y[kWords + k] = sum;
      lag0 = lag1;
      lag1 = lag2;
      lag2 = sum;
    }
    DrawnIntegers(y + kWords, m, out + done);
    // y[m + u] belongs at place (front + m + u) mod 31.
    front = (front + m) % kWords;
    std::memcpy(youngest, y + m, sizeof Rstate);
    std::memcpy(youngest + kWords, y + m, sizeof Rstate);
    std::memcpy(Rstate.data(), youngest + kWords - front, sizeof Rstate);
    rear = front >= kSeparation ? front - kSeparation : front - kSeparation + kWords;
    done += m;
  }
}

std::int16_t Getptr() { return static_cast<std::int16_t>(front); }

void Setptr(std::int16_t n) {
  EVO_ASSERT(n >= 0 && n < 31);  // an index outside the table would corrupt memory
  front = n;
  rear = n - kSeparation;
  if (rear < 0) rear += kWords;
}
