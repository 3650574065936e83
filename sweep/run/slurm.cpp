#include "sweep/run/slurm.h"

#include <cstdio>
#include <string_view>
#include <system_error>

#include "sweep/io/files.h"
#include "sweep/study/plan.h"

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
      "# Written by `xch-sweep slurm`; submit with `sbatch " +
      ShellQuoted((dir / "study.sbatch").string()) + "`.\n"
      "# A task stopped by its time limit leaves its unfinished runs pending:\n"
      "# submitting the job again resumes the study.\n"
      "#SBATCH --job-name=xch-sweep\n"
      "#SBATCH --array=0-" + std::to_string(tasks - 1) + "\n"
      "#SBATCH " +
      DirectiveWord("--output=" + FilePattern((dir / "slurm").string()) + "/%A_%a.out") + "\n";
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
  StudyPlan plan;
  if (const std::string error = LoadPlan(study, &plan); !error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return error.find(" is not a study") != std::string::npos ? 2 : 1;
  }
  std::error_code error;
  const bool madeLogDir = fs::create_directory(study / "slurm", error);
  if (error) {
    std::fprintf(stderr, "xch-sweep: cannot create %s: %s\n", (study / "slurm").c_str(),
                 error.message().c_str());
    return 1;
  }
  const fs::path script = study / "study.sbatch";
  if (const std::string failure = WriteFileAtomically(
          script, SlurmJobScript(study, tasks, sbatchOptions, Absolute(sweep)));
      !failure.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", failure.c_str());
    if (madeLogDir) fs::remove(study / "slurm", error);
    return 1;
  }
  std::printf("sbatch %s\n", ShellQuoted(script.string()).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
