// network_point<P>: the last generation's trade network of the first
// completed run of point P, from the run's network.csv: traders as nodes
// coloured by kind, one edge per pair that traded, its width by trades on a
// scale common to the whole study, its colour by the pair's share of
// cooperative moves. Graphviz (neato) lays it out.
#pragma once

#include <string>

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

// One graph per point with a completed run; the others get a note.
void DrawNetworks(Drawing* drawing, const StudyData& study);

// What the network graphs share: trader names, kind colours, the colour of
// a share of cooperative moves, HTML labels.
struct Trader {
  std::string name;  // `PureBuyer 1`
  std::string kind;
  std::string number;
};

// The trader named in the field; throws when it is no name such as
// "PureBuyer 1".
Trader ParseTrader(const Table& table, std::size_t row, std::size_t column);

const char* KindColour(const std::string& kind);

// Red at 0 (all defections), through grey at one half, blue at 1.
std::string ShareColour(double share);

std::string Html(const std::string& text);

// The first comment lines of NAME.dot: how to redraw it.
std::string DotRedraw(const std::string& name);

// The HTML key to the edge colours: red 0, grey 0.5, blue 1.
std::string ShareKey();

}  // namespace plots
