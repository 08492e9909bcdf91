/*
 * Defines the one program-wide state object, which lives until the process ends.
 */
#include "program/context.h"

ProgramContext program;
