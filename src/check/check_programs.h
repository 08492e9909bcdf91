#pragma once
// tolva-node --check: the programs a call starts and the terminal and user
// it runs them with: BBS (its program found as the exec finds it, and
// executable), TOLVA, TOLVA_TERMINAL (a terminal the node's user owns), and
// the user the node runs as (root is told to name the BBS's user in
// login.config).

void CheckRunningUser();
void CheckBbs();
void CheckTolvaProgram();
void CheckTerminal();
