#pragma once

// Reads the mailer log backwards from its end and sets program.CallerNumber from
// the nearest line holding ModemString; shows the number. Failures end the run.
void ScanMailerLog();
