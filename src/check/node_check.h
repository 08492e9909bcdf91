#pragma once

// tolva-node --check: reads everything a call would read, with the node's
// environment, and writes nothing (no file, no record, no console log line,
// no syslog entry). Prints one line an item on standard output, beginning
// with "ok", "note" or "problem". 0 when a call would work (notes allowed), 1
// when there is a problem.
int CheckNode();
