#include "node/node_check.h"

#include "files/standard_output.h"

int CheckNode() {
  WriteStandardOutput("problem: --check is not built yet\n");
  return 1;
}
