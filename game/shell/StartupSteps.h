// The steps of start-up, one entry each, in the order `InitializeGame` runs
// them, so that each step's cost can be measured on its own.
#pragma once

#include <span>

struct StartupStep {
  const char* name;
  // False when start-up must stop; the failure has been reported.
  bool (*run)(bool reinitialise);
};

std::span<const StartupStep> StartupSteps();
