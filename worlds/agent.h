// evoAgent: a thing that owns a program and carries an intention, the action
// code it wants its world to carry out (the framework never writes it after
// construction; a concrete agent sets it itself).
#pragma once

#include <cstdint>
#include <memory>

#include "programs/program.h"
#include "worlds/thing.h"

class evoAgent : public evoThing {
 public:
  evoAgent() = default;
  // Destroys the program, if any.
  ~evoAgent() override;

  void Look() override = 0;
  std::int16_t GetIntent() override { return _intention; }

  // The agent owns program from now on. Each agent is given its program
  // once; a program set earlier is destroyed rather than leaked.
  void SetProgram(evoProgram* program);
  evoProgram* GetProgram() const { return _program.get(); }

 protected:
  std::int16_t _intention = 0;

 private:
  std::unique_ptr<evoProgram> _program;
};
