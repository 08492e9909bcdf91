#include "callerid/write_caller_file.h"

void WriteCallerFile() {}
