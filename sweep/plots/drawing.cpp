/*
 * Runs gnuplot and Graphviz as child processes over scripts gathered in a temporary directory,
 * then swaps that directory in for the previous plots. AddChart and AddGraph only write files and
 * remember names; Finish hands each name to RunTool and calls MoveIntoPlace last. A tool or swap
 * that fails throws PlotError with _staging still set, so the destructor clears it away. After a
 * successful swap _staging is empty, so a Drawing serves for one Finish. The free functions at the
 * end only build script text.
 */
#include "sweep/plots/drawing.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>

#include "sweep/io/files.h"
#include "sweep/plots/input.h"

namespace fs = std::filesystem;

namespace plots {

namespace {

// The tool's path on PATH, or empty.
fs::path FindOnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    const fs::path candidate = (dir.empty() ? fs::path(".") : fs::path(dir)) / tool;
    // A directory can pass the execute check too, hence the test for a regular file. With the
    // error code, an entry that cannot be examined is passed over instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

fs::path RequireTool(const std::string& tool, const std::string& package) {
  fs::path found = FindOnPath(tool);
  if (found.empty()) {
    throw PlotError(tool + " not found (Debian package " + package + ")");
  }
  return found;
}

// Blank lines are skipped, so "bad\n\n" gives "bad". The result is empty when no line has text,
// and RunTool then reports the signal or exit status instead.
std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  }
  return last;
}

// Runs the tool with the arguments in the directory; a failure names the
// script and quotes the tool's last line of diagnostics.
void RunTool(const fs::path& tool, const std::vector<std::string>& args, const fs::path& dir,
             const std::string& script) {
  // argv holds pointers into words, so words must not change once argv is filled. Both are built
  // before the fork because the child may not allocate memory.
  std::vector<std::string> words{tool.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Close-on-exec, so that the tool holds only its own standard streams.
  int errors[2];
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
    // Saved before close, which may overwrite errno.
    const int error = errno;
    if (null >= 0) ::close(null);
    throw PlotError("cannot start " + tool.filename().string() + ": " + std::strerror(error));
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    if (::chdir(dir.c_str()) == 0 && ::dup2(null, 0) == 0 && ::dup2(null, 1) == 1 &&
        ::dup2(errors[1], 2) == 2) {
      ::execv(argv[0], argv.data());
    }
    // Reached only if a step above failed, since a successful execv does not return. The text goes
    // into the pipe, so the parent quotes it like a tool's own last line; the size less one leaves
    // out the closing null byte.
    static const char kCannot[] = "cannot be started\n";
    [[maybe_unused]] const ssize_t written = ::write(errors[1], kCannot, sizeof kCannot - 1);
    ::_exit(127);
  }
  // errno is saved before the closes can change it. The parent must give up its write end of the
  // pipe, or the read loop below would never see the end of the data.
  const int forkError = errno;
  ::close(null);
  ::close(errors[1]);
  if (child < 0) {
    ::close(errors[0]);
    throw PlotError("cannot start " + tool.filename().string() + ": " + std::strerror(forkError));
  }
  std::string diagnostics;
  char buffer[4096];
  // The pipe is drained before waiting: a tool that filled it would block on its write while
  // waitpid waited for it to exit.
  for (;;) {
    const ssize_t n = ::read(errors[0], buffer, sizeof buffer);
    if (n > 0) {
      diagnostics.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(errors[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::string why = LastLine(diagnostics);
  if (why.empty()) {
    why = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                              : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  throw PlotError(tool.filename().string() + " failed on " + script + ": " + why);
}

// Each format needs its terminal and output file set before the plot command. noenhanced keeps
// gnuplot from reading the underscore in a label such as coop_rate as a subscript.
std::string Terminal(const char* terminal, const std::string& name, const std::string& size) {
  const bool png = std::strcmp(terminal, "png") == 0;
  return std::string("set terminal ") + (png ? "pngcairo size " : "svg size ") + size +
         (png ? "" : " dynamic") + " font \"sans,11\" noenhanced\nset output " +
         Quoted(name + (png ? ".png" : ".svg")) + "\n";
}

}  // namespace

Drawing::Drawing(const fs::path& dir)
    : _target(dir / "plots"),
      _gnuplot(RequireTool("gnuplot", "gnuplot-nox")),
      _dot(RequireTool("dot", "graphviz")) {
  // The tools are looked up in the initialisers, before the directory exists: a constructor that
  // throws gets no destructor call to remove it. mkdtemp writes the unique name into the buffer in
  // place.
  std::string name = (dir / ".plots.tmp-XXXXXX").string();
  if (!::mkdtemp(name.data())) {
    throw PlotError("cannot create a directory in " + dir.string() + ": " + std::strerror(errno));
  }
  _staging = name;
}

Drawing::~Drawing() {
  // The error code keeps remove_all from throwing out of the destructor.
  std::error_code ec;
  if (!_staging.empty()) fs::remove_all(_staging, ec);
}

void Drawing::Write(const std::string& file, const std::string& text) {
  if (std::string error = WriteNewFile(_staging / file, text); !error.empty()) {
    throw PlotError(error);
  }
}

void Drawing::AddChart(const std::string& name, const std::string& script,
                       const std::string& data) {
  if (!data.empty()) Write(name + ".dat", data);
  Write(name + ".gp", script);
  _charts.push_back(name);
}

void Drawing::AddGraph(const std::string& name, const std::string& dot) {
  Write(name + ".dot", dot);
  _graphs.push_back(name);
}

void Drawing::Finish() {
  for (const std::string& chart : _charts) {
    RunTool(_gnuplot, {chart + ".gp"}, _staging, chart + ".gp");
  }
  for (const std::string& graph : _graphs) {
    // One run of dot writes both formats, each -T paired with the -o that follows it.
    RunTool(_dot, {"-Tpng", "-o", graph + ".png", "-Tsvg", "-o", graph + ".svg", graph + ".dot"},
            _staging, graph + ".dot");
  }
  MoveIntoPlace();
  std::fputs(_notes.c_str(), stderr);
  std::printf("%s: %zu chart%s and %zu trade network%s, each as PNG and SVG\n",
              _target.string().c_str(), _charts.size(), _charts.size() == 1 ? "" : "s",
              _graphs.size(), _graphs.size() == 1 ? "" : "s");
}

void Drawing::MoveIntoPlace() {
  std::error_code ec;
  fs::path old;
  if (fs::exists(_target)) {
    // rename cannot replace a directory that has files in it, so the previous plots first step
    // aside under the staging name plus `.old`.
    old = _staging.string() + ".old";
    fs::rename(_target, old, ec);
    if (ec) throw PlotError("cannot replace " + _target.string() + ": " + ec.message());
  }
  fs::rename(_staging, _target, ec);
  if (ec) {
    // Put the previous plots back; the error to report is the first one.
    std::error_code restore;
    if (!old.empty()) fs::rename(old, _target, restore);
    throw PlotError("cannot create " + _target.string() + ": " + ec.message());
  }
  // From here the destructor has nothing to remove. A failure to delete the old plots is ignored,
  // as the new ones already stand.
  _staging.clear();
  if (!old.empty()) fs::remove_all(old, ec);
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// what must be a single line: only its start gets a comment sign, and gnuplot would run a second
// line as a command.
std::string ScriptHead(const std::string& what, const std::string& name) {
  return "# " + what + "\n# Written by `xch-sweep plot`; restyle it and redraw " + name +
         ".png and " + name + ".svg\n# with `gnuplot " + name + ".gp` in this directory.\n\n";
}

std::string PngThenSvg(const std::string& name, const std::string& size, const std::string& plot) {
  return Terminal("png", name, size) + plot + "\n" + Terminal("svg", name, size) + "replot\n";
}

std::string MultiplotPngThenSvg(const std::string& name, const std::string& size,
                                const std::string& layout, const std::string& panels) {
  std::string text;
  for (const char* terminal : {"png", "svg"}) {
    // panels must end in a newline, since `unset multiplot` follows it directly.
    text += Terminal(terminal, name, size) + "set multiplot " + layout + "\n" + panels +
            "unset multiplot\n";
  }
  return text;
}

const char kLineColours[] =
    "set linetype 1 lc rgb \"#1f77b4\"\nset linetype 2 lc rgb \"#ff7f0e\"\n"
    "set linetype 3 lc rgb \"#2ca02c\"\nset linetype 4 lc rgb \"#d62728\"\n"
    "set linetype 5 lc rgb \"#9467bd\"\nset linetype 6 lc rgb \"#8c564b\"\n"
    "set linetype 7 lc rgb \"#e377c2\"\nset linetype 8 lc rgb \"#7f7f7f\"\n"
    "set linetype 9 lc rgb \"#bcbd22\"\nset linetype 10 lc rgb \"#17becf\"\n"
    "set linetype cycle 10\n";

}  // namespace plots
