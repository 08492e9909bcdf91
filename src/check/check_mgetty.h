#pragma once
// tolva-node --check: mgetty's own configuration, where it is on the machine
// (/etc/mgetty, or the files TOLVA_MGETTY_CONFIG and TOLVA_MGETTY_LOGIN_CONFIG
// name): a getty that answers at the first ring, and the lines that start the
// node in login.config and in the login configurations the ports name.

void CheckMgetty();
