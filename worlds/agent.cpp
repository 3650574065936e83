// Ties a program's lifetime to its agent through the unique_ptr.
#define EVO_MODULE "AGENT"
#include "worlds/agent.h"

evoAgent::~evoAgent() = default;

void evoAgent::SetProgram(evoProgram* program) { _program.reset(program); }
