// The one random generator of the program: an additive feedback generator of
// 31 words of 32 bits (trinomial x^31 + x^3 + 1), seeded by the recurrence
// 1103515245 x + 12345 and warmed up by 310 discarded draws. Its state is
// global on purpose: every draw, from whatever module, advances the one
// stream, and the order of all draws decides every result of a run. Callers
// map draws only as IRand() % n, IRand() & 1 and DRand(); any other mapping
// changes the streams.
#pragma once

#include <array>
#include <cstdint>

using RandomTable = std::array<std::int32_t, 31>;

// The feedback table; with Getptr/Setptr it saves and restores the state.
extern RandomTable Rstate;

// Seeds from a 16-bit value (taken as unsigned 0..65535).
void SIRand(std::int16_t seed);
// Seeds from *seed, then stores a derived next seed into *seed.
void SDRand(std::int16_t* seed);
// One draw as a real in [0, 1); exactly 0.0 is possible, 1.0 is not.
double DRand();
// One draw as an integer in 0..32766.
std::int16_t IRand();
// The next count draws as IRand gives them, in order, into out; for loops
// that need many draws at once (shuffles), without a call per draw.
void IRands(std::int16_t* out, std::int32_t count);
// The front index (0..30) of the table.
std::int16_t Getptr();
// Sets the front index to n and the rear index to (n - 3) mod 31.
// REQUIRES: 0 <= n <= 30.
void Setptr(std::int16_t n);

// The two forms of IRands, for the test that compares them: the plain one,
// and the vector one (where the vector unit exists) that IRands uses.
namespace evo_random_detail {
void IRandsPlain(std::int16_t* out, std::int32_t count);
#if defined(__SSE2__)
void IRandsVector(std::int16_t* out, std::int32_t count);
#endif
}  // namespace evo_random_detail
