#pragma once
// The batch file is removed before the run, so that a run that fails or
// writes none leaves no line of an earlier run behind for a BBS that reads
// it. TOLVA_BATCH names it exactly; otherwise it is BATCH, found as Tolva
// finds it: once a name is gone Tolva would take the next one that equals
// BATCH with a-z upper-cased, so each is removed. Only regular files and links
// are removed (a link itself, never what it leads to): a device or a FIFO
// holds no old line. The name is reached by the node's own-file walk, never
// through a link on the way, and is removed only from a directory that no
// other user owns or may write; otherwise it stays and the BBS starts without
// auto-login.

// True when no old batch file is left.
bool RemoveOldBatch();
