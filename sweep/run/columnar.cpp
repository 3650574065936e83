#include "sweep/run/columnar.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Both directions go through the text a few times with a cursor per row
// rather than splitting it into fields: a run's payoff ledger may hold
// millions of rows, and a place per field would take several times the
// text.

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::size_t FieldCount(std::string_view line) {
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
}

// The index of the header's first field named "kind", or kNone.
std::size_t KindColumn(std::string_view header) {
  std::size_t column = 0, start = 0;
  for (;;) {
    const std::size_t end = std::min(header.find(',', start), header.size());
    if (header.substr(start, end - start) == "kind") return column;
    if (end == header.size()) return kNone;
    start = end + 1;
    ++column;
  }
}

// Numbers each distinct kind in the order it first appears.
class KindNumbers {
 public:
  std::uint32_t Of(std::string_view kind) {
    return _numbers.try_emplace(kind, static_cast<std::uint32_t>(_numbers.size())).first->second;
  }
  std::size_t Count() const { return _numbers.size(); }

 private:
  std::unordered_map<std::string_view, std::uint32_t> _numbers;
};

// The rows in the order the columns but the kind column keep: by kinds,
// each kind's rows in their order. kinds[r] is row r's kind's number.
std::vector<std::size_t> ByKinds(const std::vector<std::uint32_t>& kinds, std::size_t kindCount) {
  std::vector<std::size_t> next(kindCount + 1, 0);
  for (const std::uint32_t kind : kinds) ++next[kind + 1];
  for (std::size_t k = 1; k <= kindCount; ++k) next[k] += next[k - 1];
  std::vector<std::size_t> order(kinds.size());
  for (std::size_t r = 0; r < kinds.size(); ++r) order[next[kinds[r]]++] = r;
  return order;
}

// The row whose field of a column stands j-th in the column form.
std::size_t RowAt(const std::vector<std::size_t>& order, std::size_t column, std::size_t kindColumn,
                  std::size_t j) {
  return order.empty() || column == kindColumn ? j : order[j];
}

}  // namespace

bool TableToColumns(std::string_view text, std::string* columns) {
  if (text.empty() || text.back() != '\n') return false;
  const std::size_t headerEnd = text.find('\n');
  const std::string_view header = text.substr(0, headerEnd);
  const std::size_t fields = FieldCount(header);
  if (fields < 2) return false;
  std::vector<std::size_t> rowStart;
  for (std::size_t at = headerEnd + 1; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (FieldCount(text.substr(at, end - at)) != fields) return false;
    rowStart.push_back(at);
    at = end + 1;
  }
  const std::size_t kindColumn = KindColumn(header);
  std::vector<std::size_t> order;
  if (kindColumn != kNone) {
    KindNumbers numbers;
    std::vector<std::uint32_t> kinds;
    kinds.reserve(rowStart.size());
    for (const std::size_t start : rowStart) {
      std::size_t at = start;
      for (std::size_t f = 0; f < kindColumn; ++f) at = text.find(',', at) + 1;
      kinds.push_back(numbers.Of(text.substr(at, text.find_first_of(",\n", at) - at)));
    }
    order = ByKinds(kinds, numbers.Count());
  }
  std::string out;
  out.reserve(text.size());
  out.append(header);
  out += '\n';
  std::vector<std::size_t> cursor = rowStart;
  for (std::size_t c = 0; c < fields; ++c) {
    for (std::size_t j = 0; j < rowStart.size(); ++j) {
      std::size_t& at = cursor[RowAt(order, c, kindColumn, j)];
      const std::size_t end = text.find_first_of(",\n", at);
      out.append(text.substr(at, end - at));
      out += '\n';
      at = end + 1;
    }
  }
  *columns = std::move(out);
  return true;
}

bool ColumnsToTable(std::string_view columns, std::string* text) {
  if (columns.empty() || columns.back() != '\n') return false;
  const std::size_t headerEnd = columns.find('\n');
  const std::string_view header = columns.substr(0, headerEnd + 1);
  const std::string_view body = columns.substr(headerEnd + 1);
  const std::size_t fields = FieldCount(header);
  const std::size_t values = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n'));
  // A field never holds a comma: it would split its row.
  if (fields < 2 || values % fields != 0 || body.find(',') != std::string_view::npos) return false;
  const std::size_t rows = values / fields;
  const std::size_t kindColumn = KindColumn(columns.substr(0, headerEnd));
  // Each row's length, from the lengths of its fields as they stand: the
  // kind column's by row, the others' by place among the rows by kinds.
  std::vector<std::size_t> byRow(rows, 0), byPlace(rows, 0);
  std::size_t kindStart = 0;
  for (std::size_t c = 0, at = 0; c < fields; ++c) {
    const bool inRowOrder = kindColumn == kNone || c == kindColumn;
    if (c == kindColumn) kindStart = at;
    for (std::size_t j = 0; j < rows; ++j) {
      const std::size_t end = body.find('\n', at);
      (inRowOrder ? byRow : byPlace)[j] += end - at + 1;
      at = end + 1;
    }
  }
  std::vector<std::size_t> order;
  if (kindColumn != kNone) {
    KindNumbers numbers;
    std::vector<std::uint32_t> kinds;
    kinds.reserve(rows);
    for (std::size_t at = kindStart, r = 0; r < rows; ++r) {
      const std::size_t end = body.find('\n', at);
      kinds.push_back(numbers.Of(body.substr(at, end - at)));
      at = end + 1;
    }
    order = ByKinds(kinds, numbers.Count());
    for (std::size_t j = 0; j < rows; ++j) byRow[order[j]] += byPlace[j];
  }
  // Where each row begins; then each field copied to its place in its row.
  std::vector<std::size_t> next(rows);
  std::size_t size = header.size();
  for (std::size_t r = 0; r < rows; ++r) {
    next[r] = size;
    size += byRow[r];
  }
  std::string out(size, '\0');
  std::copy(header.begin(), header.end(), out.begin());
  for (std::size_t c = 0, at = 0; c < fields; ++c) {
    for (std::size_t j = 0; j < rows; ++j) {
      const std::size_t end = body.find('\n', at);
      std::size_t& to = next[RowAt(order, c, kindColumn, j)];
      body.copy(out.data() + to, end - at, at);
      to += end - at;
      out[to++] = c + 1 == fields ? '\n' : ',';
      at = end + 1;
    }
  }
  *text = std::move(out);
  return true;
}
