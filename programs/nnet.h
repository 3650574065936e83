// evoNNet: a small recurrent network of two-state threshold neurons with
// integer weights, behind the program interface. Neurons are numbered
// inputs first (0 .. _inputs-1), then intermediates, then the _outputs
// outputs, which are the last neurons. Each step every non-input neuron
// fires when its bias plus the weighted activities of the previous state
// exceeds 100; the states of the output neurons, the last one as bit 0,
// form the program's output.
//
// The network keeps two activity arrays and swaps them at every step, never
// copying one into the other: the inputs are always written into the same
// one of the two, so the input entries of the other keep the activities
// drawn at construction. Think's result depends on this.
//
// Ownership: the network owns its activity, bias and weight arrays.
//
// Widths: activities, biases and weights are 16-bit, and each neuron's sum
// wraps at 16 bits. Limits: at least 0 neurons of each kind, at most 16
// outputs (the width of the result; with 16, bit 15 makes it negative) and
// at most 32767 neurons in all. Sizes beyond these, and arrays that cannot
// be allocated, stop the program with an assertion (module NNET) naming the
// check or the array ("_neuron", "_newValues", "_base", "_weights",
// "_weights[i]").
#pragma once

#include <cstdint>
#include <memory>

#include "programs/program.h"

class evoNNet : public evoProgram {
 public:
  static constexpr std::int16_t kMaxOutputs = 16;
  static constexpr std::int16_t kThreshold = 100;

  // a inputs, b intermediates and c outputs. Draws two IRand per neuron
  // (initial activity, then bias: bit 3 of each) and then, row by row, the
  // weights: none for a neuron's weight on itself or between two outputs
  // (those are 0); otherwise one IRand, and when it is below 25 modulo 100 a
  // second whose value modulo 250, minus 50, is the weight (else 0).
  evoNNet(std::int16_t a, std::int16_t b, std::int16_t c);
  ~evoNNet() override = default;

  // Loads, for the non-input neurons in order, first their biases (200 for
  // an odd value, else 0), then their activities (the low bit), then their
  // weight rows of _size values each. Input neurons keep theirs.
  // REQUIRES: count == (_size - _inputs) * (_size + 2).
  void ReadArray(std::int16_t* array, std::int32_t count) override;
  // Clamps the inputs from vector (non-zero fires), runs two steps and
  // returns the output code of the second. REQUIRES: vector holds at least
  // _inputs elements (size is not used).
  std::int16_t Think(std::int16_t* vector, std::int16_t size) override;
  virtual void Dump() {}

 protected:
  using Values = std::unique_ptr<std::int16_t[]>;

  void SetSize(std::int16_t inp, std::int16_t inter, std::int16_t out);
  void _FireNeuron(std::int16_t n, std::int16_t go) { _newValues[n] = go ? 1 : 0; }
  std::int16_t _IsOutput(std::int16_t n) const { return n >= _size - _outputs ? 1 : 0; }
  // One synchronous step from _neuron into _newValues, then the swap;
  // returns the output code.
  std::int16_t _Compute();

  std::int16_t _size = 0;
  std::int16_t _inputs = 0;
  std::int16_t _inters = 0;
  std::int16_t _outputs = 0;
  Values _neuron;
  Values _newValues;
  Values _base;
  // _weights[i][j]: the weight of neuron j's activity in neuron i's sum.
  std::unique_ptr<Values[]> _weights;
};
