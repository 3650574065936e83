// The run's configuration: the keys xch knows, with their types and built-in
// defaults, and where a run's values come from (a configuration file read by
// the rules of the reader, and values set on the command line, which win).
//
// The key table is the one list of keys in the project: the simulation reads
// through it, and the tools that write configurations (the command line, the
// study planner) check keys and values against it.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class KeyType { kInteger, kReal };

struct ConfigKey {
  const char* name;
  KeyType type;
  // As the reader takes it: an integer key's default is a whole number, a
  // real key's the 32-bit float the report shows.
  float defaultValue;
};

// The 24 keys, in the order the simulation reads them.
std::span<const ConfigKey> ConfigKeys();

// The key of that exact name (case included), or null.
const ConfigKey* FindConfigKey(std::string_view name);

// The candidate nearest to name (edit distance, ignoring case), or "" when
// none is near enough to be what was meant.
std::string ClosestName(std::string_view name, const std::vector<std::string>& candidates);
// ClosestName over the key names.
std::string ClosestKey(std::string_view name);

// Why text is not a well-formed value for key, or "" when it is: an integer
// key takes an optional sign and decimal digits within the 16-bit range; a
// real key a decimal real (optional sign, digits with an optional fraction,
// an optional exponent) within the 32-bit float range. Outside a
// configuration file values are checked strictly, since the file's lenient
// reading (12x as 12, text as 0) would silently run something else.
std::string CheckValueText(const ConfigKey& key, std::string_view text);

// The values of one run. Lookups follow the reader exactly: a key set here
// acts as a line "KEY VALUE" at the top of the file would; any other key is
// looked up in the file, and takes its default when the file has no
// occurrence of it or cannot be opened.
class RunConfig {
 public:
  explicit RunConfig(std::string file = "xch.ini") : _file(std::move(file)) {}

  // REQUIRES: FindConfigKey(key) and CheckValueText of value are fine. A key
  // set twice takes the later value.
  void Set(const std::string& key, const std::string& value) { _set[key] = value; }

  // REQUIRES: key is one of the integer keys (Int) or real keys (Real).
  std::int16_t Int(const char* key) const;
  float Real(const char* key) const;

  const std::string& File() const { return _file; }

 private:
  std::string _file;
  std::map<std::string, std::string, std::less<>> _set;
};
