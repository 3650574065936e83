// Where every chart is drawn: the one place that writes gnuplot and Graphviz
// scripts into the plots directory and runs the tools on them.
//
// A Drawing owns a hidden staging directory beside DIR/plots. Charts add
// their script and data files to it (nothing runs yet); Finish runs gnuplot
// on every chart script, then Graphviz on every graph, in the order they
// were added, and only when all of them succeeded replaces DIR/plots by the
// staging directory. Destroying an unfinished Drawing removes the staging
// directory with all it holds, so a failure leaves the previous DIR/plots
// as it was.
//
// Besides the helpers for the scripts' common text, a chart needs nothing
// else from here: each chart module (sweep/plots/*chart*.h, network.h, ...)
// turns its data into NAME.gp and NAME.dat (or NAME.dot) and adds them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace plots {

class Drawing {
 public:
  // Finds gnuplot and dot on PATH and creates the staging directory beside
  // DIR/plots. Throws PlotError naming a missing tool and its Debian package.
  explicit Drawing(const std::filesystem::path& dir);
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  // Writes NAME.gp (script) and NAME.dat (data, unless empty); gnuplot draws
  // it at Finish. The script writes NAME.png and NAME.svg (PngThenSvg).
  void AddChart(const std::string& name, const std::string& script, const std::string& data);

  // Writes NAME.dot; Graphviz draws NAME.png and NAME.svg from it at Finish.
  void AddGraph(const std::string& name, const std::string& dot);

  // A line the user sees on standard error once the plots are in place, such
  // as a point left out for want of a completed run.
  void Note(const std::string& line) { _notes += "xch-sweep: " + line + "\n"; }

  // Draws everything added and moves it to DIR/plots; then prints the notes
  // and a line counting the charts and graphs. Throws PlotError on the first
  // failure, naming the script and quoting the tool's last diagnostic.
  void Finish();

  std::size_t charts() const { return _charts.size(); }
  std::size_t graphs() const { return _graphs.size(); }

 private:
  void Write(const std::string& file, const std::string& text);
  void MoveIntoPlace();

  std::filesystem::path _target;   // DIR/plots
  std::filesystem::path _staging;  // empty once moved into place
  std::filesystem::path _gnuplot, _dot;
  std::vector<std::string> _charts, _graphs;
  std::string _notes;
};

// A double-quoted string for gnuplot and for Graphviz alike.
std::string Quoted(const std::string& text);

// The first lines of a gnuplot script: what it draws, and how to redraw it.
std::string ScriptHead(const std::string& what, const std::string& name);

// The lines that draw the plot set up above into NAME.png, then NAME.svg
// (the second by replot, so plot must be a single plot command).
std::string PngThenSvg(const std::string& name, const std::string& size, const std::string& plot);

// The same for a multiplot: the block of panels stands once per format,
// since replot redraws only the last panel.
std::string MultiplotPngThenSvg(const std::string& name, const std::string& size,
                                const std::string& layout, const std::string& panels);

// One colour per point of the study, cycling after ten.
extern const char kLineColours[];

// A real's text as gnuplot reads a missing value: "?" where it is empty.
inline std::string Missing(const std::string& value) { return value.empty() ? "?" : value; }

}  // namespace plots
