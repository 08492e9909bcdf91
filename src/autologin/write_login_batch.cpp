#include "autologin/write_login_batch.h"

void WriteLoginBatch() {}
