#include "config/read_settings.h"

void ReadSettings() {}
