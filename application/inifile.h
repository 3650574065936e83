// The configuration reader. A configuration file is read line by line, at
// most 79 characters at a time (the line end counted; the rest of a longer
// line is read as if it were the next line). On each piece the first "="
// counts as a blank; the first two white-space separated words are the key
// and its value text, anything after them is ignored. Keys compare exactly,
// case included; there are no sections and no comments: a line whose first
// word is no key asked for is ignored. The first occurrence of a key wins;
// a line holding the key but no value word is no occurrence. The file is
// scanned anew for every lookup.
#pragma once

#include <cstdint>

// The value text of the key's first occurrence, or def itself when the file
// cannot be opened or holds no occurrence. A found value points into a
// static buffer that the next lookup overwrites.
const char* GetInitString(const char* file, const char* key, const char* def);

// The value as a 16-bit integer: leading white space, an optional sign and
// decimal digits up to the first other character, wrapping modulo 2^32 (no
// digits give 0); the low 16 bits of that, as a signed value. 70000 gives
// 4464. The default passes through the same conversion.
std::int16_t GetInitInt(const char* file, const char* key, std::int16_t def);

// The value as a real: leading white space, an optional sign, decimal digits
// with an optional fraction and an optional exponent, up to the first
// character that does not fit; text that does not begin so gives 0.0 (so do
// "inf", "nan" and hexadecimal forms). An exponent too large gives an
// infinity. The default is formatted with six decimals first, as the
// reader's defaults always have been.
double GetInitFloat(const char* file, const char* key, float def);

// The numeric conversions on their own, for text already in hand.
std::int16_t ParseInitInt(const char* text);
double ParseInitFloat(const char* text);
