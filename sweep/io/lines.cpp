/*
 * Cuts a text behind line ends into pieces of about equal size and shares indices among threads
 * through one atomic counter, so that a thread done early takes the next.
 */
#include "sweep/io/lines.h"

#include <algorithm>
#include <atomic>
#include <thread>

std::vector<std::string_view> LinePieces(std::string_view text, std::size_t count,
                                         std::size_t minBytes) {
  const std::size_t step = std::max({text.size() / std::max<std::size_t>(count, 1), minBytes, std::size_t{1}});
  std::vector<std::string_view> pieces;
  std::size_t begin = 0;
  while (pieces.size() + 1 < count && text.size() - begin > step) {
    const std::size_t end = text.find('\n', begin + step - 1);
    // A line end that closes the text makes no cut, which would leave an empty last piece.
    if (end == std::string_view::npos || end + 1 == text.size()) break;
    pieces.push_back(text.substr(begin, end + 1 - begin));
    begin = end + 1;
  }
  pieces.push_back(text.substr(begin));
  return pieces;
}

void ForEachPiece(std::size_t count, int jobs, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  auto take = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  // Helpers besides the calling thread: 100 pieces on 3 jobs give 2, no pieces give 0.
  const std::size_t helpers = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(jobs, 1))) - (count > 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(take);
  take();
  for (std::thread& thread : threads) thread.join();
}
