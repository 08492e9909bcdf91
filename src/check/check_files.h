#pragma once
// tolva-node --check: the files Tolva's run reads and writes, each found as
// the run finds it: OUTPUT, the user file (its size in records), the batch
// file's directory (with ALLOWPASSWORD YES, the password file's rules on its
// way) and TOLVA_BATCH. Needs the configuration.
void CheckRunFiles();
