"""xch from Python: studies of xch-sweep as pandas tables, and runs of xch.

The package is a thin layer over the installed programs xch and xch-sweep
(found beside the package, on PATH, or in the directory XCH_BIN_DIR names):

- xch.Study(path): a study directory; its tables (results, summary, measures,
  outcomes, ...) as typed DataFrames, its plan, keys, status() and a run's
  files (run_files);
- xch.plan(study, directory), xch.run_study(directory, jobs),
  xch.collect(directory), xch.analyze(directory): the xch-sweep commands;
- xch.run(params, record, seed): one run of xch, its files as DataFrames;
- xch.model(outputs, generation): a function params -> {output: value} of one
  run, for optimisation and exploration libraries.

pandas is its one dependency.
"""
from ._programs import ProgramNotFoundError, SweepError
from .runs import Model, Run, RunError, model, run
from .study import MissingTableError, NotAStudyError, Study, analyze, collect, plan, run_study

__all__ = ["Study", "plan", "run_study", "collect", "analyze", "run", "Run", "model", "Model",
           "NotAStudyError", "MissingTableError", "RunError", "SweepError",
           "ProgramNotFoundError"]
