// Defines both destructors out of line, with defaulted bodies.
#define EVO_MODULE "THING"
#include "worlds/thing.h"

evoThing::~evoThing() = default;

evoNothing::~evoNothing() = default;
