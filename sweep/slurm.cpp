#include "sweep/slurm.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A word for the shell that stays as it is, whatever it holds: single-quoted
// unless it is made of characters the shell leaves alone.
std::string ShellQuoted(std::string_view text) {
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_/.,:=+@%-";
  if (!text.empty() && text.find_first_not_of(kPlain) == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// One word of an #SBATCH line. sbatch splits these lines at blanks, ends
// them at an unquoted '#', and takes quotes and backslashes as the shell
// does, so a word holding any of those is double-quoted with '"' and '\'
// escaped.
std::string DirectiveWord(std::string_view word) {
  if (!word.empty() && word.find_first_of(" \t\"'\\#") == std::string_view::npos) {
    return std::string(word);
  }
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A path inside a log file name pattern, where sbatch expands %-sequences:
// a literal '%' is written twice.
std::string FilePattern(const std::string& path) {
  std::string pattern;
  for (char c : path) {
    if (c == '%') pattern += '%';
    pattern += c;
  }
  return pattern;
}

// The absolute form of a path as the user wrote it. Symbolic links are kept:
// on a cluster, the path users see is the one every node shares.
fs::path Absolute(const fs::path& path) {
  fs::path absolute = fs::absolute(path).lexically_normal();
  if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path()) {
    absolute = absolute.parent_path();
  }
  return absolute;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\n\r") != std::string_view::npos;
}

// Writes text to path through a temporary file beside it, synced and renamed
// over path, so that path is either the old file or the whole new one.
// Returns an empty string on success, else the reason.
std::string WriteAtomically(const fs::path& path, const std::string& text) {
  const fs::path temp = path.string() + ".tmp." + std::to_string(getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  std::size_t written = 0;
  int error = 0;
  while (written < text.size() && error == 0) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return std::strerror(error);
  }
  return {};
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "xch-sweep: %s\n", message.c_str());
  return 2;
}

}  // namespace

std::string SlurmJobScript(const fs::path& dir, int tasks,
                           const std::vector<std::string>& sbatchOptions,
                           const fs::path& sweep) {
  const std::string count = std::to_string(tasks);
  std::string script =
      "#!/bin/bash\n"
      "# The study " + dir.string() + " as a Slurm job array of " + count + " tasks:\n"
      "# task t (0 to " + std::to_string(tasks - 1) + ") runs shard t+1 of " + count +
      " with one worker per CPU it is given.\n"
      "# Written by `xch-sweep slurm`; submit with `sbatch " + ShellQuoted((dir / "study.sbatch").string()) +
      "`.\n"
      "# A task stopped by its time limit leaves its unfinished runs pending:\n"
      "# submitting the job again resumes the study.\n"
      "#SBATCH --job-name=xch-sweep\n"
      "#SBATCH --array=0-" + std::to_string(tasks - 1) + "\n"
      "#SBATCH " + DirectiveWord("--output=" + FilePattern((dir / "slurm").string()) + "/%A_%a.out") + "\n";
  bool lineOpen = false;
  for (const std::string& option : sbatchOptions) {
    const bool startsOption = !option.empty() && option[0] == '-';
    if (startsOption || !lineOpen) {
      if (lineOpen) script += '\n';
      script += "#SBATCH";
      lineOpen = true;
    }
    script += ' ' + DirectiveWord(option);
  }
  if (lineOpen) script += '\n';
  script +=
      ": \"${SLURM_ARRAY_TASK_ID:?this script is a Slurm job array: submit it with sbatch}\"\n"
      "exec " + ShellQuoted(sweep.string()) + " run " + ShellQuoted(dir.string()) +
      " --shard \"$((SLURM_ARRAY_TASK_ID + 1))/" + count +
      "\" -j \"${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-1}}\"\n";
  return script;
}

int WriteSlurmJob(const fs::path& dir, int tasks, const std::vector<std::string>& sbatchOptions,
                  const fs::path& sweep) {
  if (tasks < 1) return UsageError("--tasks must be at least 1, not " + std::to_string(tasks));
  if (!sbatchOptions.empty() && (sbatchOptions[0].empty() || sbatchOptions[0][0] != '-')) {
    return UsageError("the sbatch options after -- must start with an option, not '" +
                      sbatchOptions[0] + "'");
  }
  for (const std::string& option : sbatchOptions) {
    if (HasLineBreak(option)) return UsageError("an sbatch option holds a line break");
  }
  const fs::path study = Absolute(dir);
  const std::string name = study.string();
  if (HasLineBreak(name) || name.find('\\') != std::string::npos) {
    return UsageError(name + ": a Slurm job cannot name a directory with a line break or backslash");
  }
  std::error_code error;
  if (!fs::is_regular_file(study / "plan.csv", error)) {
    return UsageError(name + " is not a study: it has no plan.csv (xch-sweep plan makes one)");
  }
  fs::create_directory(study / "slurm", error);
  if (error) {
    std::fprintf(stderr, "xch-sweep: cannot create %s: %s\n", (study / "slurm").c_str(),
                 error.message().c_str());
    return 1;
  }
  const fs::path script = study / "study.sbatch";
  const std::string reason =
      WriteAtomically(script, SlurmJobScript(study, tasks, sbatchOptions, Absolute(sweep)));
  if (!reason.empty()) {
    std::fprintf(stderr, "xch-sweep: cannot write %s: %s\n", script.c_str(), reason.c_str());
    return 1;
  }
  std::printf("sbatch %s\n", ShellQuoted(script.string()).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
