// Reading a large text of lines (a plan of a million runs, the index of a
// log) on several threads: the text in pieces of whole lines, each piece
// read by one thread, the pieces then taken in order, so that the result is
// that of one thread reading it all.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// At most count pieces (at least one) that make up text in order, each but
// the last ending just after a '\n', none empty unless text is. A piece
// holds at least minBytes unless it is the last, so that a small text is
// not spread thin.
std::vector<std::string_view> LinePieces(std::string_view text, std::size_t count,
                                         std::size_t minBytes = 1 << 16);

// Calls work(i) for every i below count, each once, on up to jobs threads
// (this one among them), and returns when every call has returned.
// REQUIRES: work may run on several threads at once.
void ForEachPiece(std::size_t count, int jobs, const std::function<void(std::size_t)>& work);
