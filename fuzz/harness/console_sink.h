#pragma once
// Points the console at /dev/null as plain text, so that what a phase shows
// costs little and no key is ever waiting. Called once, from
// LLVMFuzzerInitialize.
void PrepareQuietConsole();
