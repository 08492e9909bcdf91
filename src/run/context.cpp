/*
 * Defines the program-wide state object that the run's code shares.
 */
#include "run/context.h"

ProgramContext program;
