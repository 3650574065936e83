// Simulates a network of threshold neurons, numbered with the inputs first and the outputs last.
// SetSize allocates the arrays and draws starting values and bases, after which the constructor
// draws weights; ReadArray replaces all three for the neurons past the inputs. Think sets the
// inputs and runs _Compute twice, and neuron values carry over from one call to the next.
#define EVO_MODULE "NNET"
#include "programs/nnet.h"

#include <new>
#include <utility>

#include "foundation/random.h"

namespace {

std::int16_t Bit3(std::int16_t r) { return static_cast<std::int16_t>((r >> 3) & 1); }

// Zero-filled, or null when memory runs out, which the callers assert on.
std::int16_t* NewValues(std::int16_t n) { return new (std::nothrow) std::int16_t[n](); }

}  // namespace

evoNNet::evoNNet(std::int16_t a, std::int16_t b, std::int16_t c) {
  SetSize(a, b, c);
  for (std::int16_t i = 0; i < _size; ++i) {
    for (std::int16_t j = 0; j < _size; ++j) {
      std::int16_t weight = 0;
      // The tests short-circuit: excluded pairs draw nothing, and the second draw, giving -50 to
      // 199, happens only for about one pair in four. Reordering them would shift the random
      // stream.
      if (j != i && !(_IsOutput(i) && _IsOutput(j)) && IRand() % 100 < 25) {
        weight = static_cast<std::int16_t>(IRand() % 250 - 50);
      }
      _weights[i][j] = weight;
    }
  }
}

void evoNNet::SetSize(std::int16_t inp, std::int16_t inter, std::int16_t out) {
  EVO_ASSERT(inp >= 0 && inter >= 0);
  EVO_ASSERT(out >= 0 && out <= kMaxOutputs);
  // Added in 32 bits, so the limit is checked before the sum is narrowed.
  const std::int32_t size = inp + inter + out;
  EVO_ASSERT_TEXT(size <= INT16_MAX, "inp + inter + out <= 32767");
  _size = static_cast<std::int16_t>(size);
  _inputs = inp;
  _inters = inter;
  _outputs = out;
  _neuron.reset(NewValues(_size));
  EVO_ASSERT(_neuron);
  _newValues.reset(NewValues(_size));
  EVO_ASSERT(_newValues);
  _base.reset(NewValues(_size));
  EVO_ASSERT(_base);
  _weights.reset(new (std::nothrow) Values[_size]);
  EVO_ASSERT(_weights);
  for (std::int16_t i = 0; i < _size; ++i) {
    _weights[i].reset(NewValues(_size));
    EVO_ASSERT(_weights[i]);
    _neuron[i] = Bit3(IRand());
    _base[i] = static_cast<std::int16_t>(200 * Bit3(IRand()));
  }
}

void evoNNet::ReadArray(std::int16_t* array, std::int32_t count) {
  // A base, a value and _size weights per neuron past the inputs: sizes 2, 1, 1 need 2 * 6 = 12
  // cells.
  const std::int32_t need = std::int32_t{_size - _inputs} * (_size + 2);
  EVO_ASSERT(count == need);
  std::int32_t k = 0;
  for (std::int16_t i = _inputs; i < _size; ++i) _base[i] = (array[k++] & 1) ? 200 : 0;
  for (std::int16_t i = _inputs; i < _size; ++i) _neuron[i] = static_cast<std::int16_t>(array[k++] & 1);
  for (std::int16_t i = _inputs; i < _size; ++i) {
    for (std::int16_t j = 0; j < _size; ++j) _weights[i][j] = array[k++];
  }
}

std::int16_t evoNNet::_Compute() {
  for (std::int16_t i = _inputs; i < _size; ++i) {
    std::int16_t sum = _base[i];
    for (std::int16_t j = 0; j < _size; ++j) {
      // Wider arithmetic, then the 16-bit wrap of every addition.
      sum = static_cast<std::int16_t>(sum + _neuron[j] * _weights[i][j]);
    }
    _FireNeuron(i, sum > kThreshold);
  }
  // Swapped only after the loop, so no sum sees a half-updated set.
  std::swap(_neuron, _newValues);
  std::uint32_t code = 0;
  for (std::int16_t i = 0; i < _outputs; ++i) {
    // The last neuron gives bit 0, the one before it bit 1.
    code |= static_cast<std::uint32_t>(_neuron[_size - 1 - i]) << i;
  }
  return static_cast<std::int16_t>(code);
}

std::int16_t evoNNet::Think(std::int16_t* vector, std::int16_t /*size*/) {
  for (std::int16_t i = 0; i < _inputs; ++i) _FireNeuron(i, vector[i]);
  // The first pass lets inputs reach the inner neurons, the second carries those on to the
  // outputs; only the second code is returned.
  _Compute();
  return _Compute();
}
