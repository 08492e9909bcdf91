#include "callerid/scan_mailer_log.h"

void ScanMailerLog() {}
