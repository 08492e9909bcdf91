#pragma once

// Looks program.CallerNumber up in the user file and fills program.matchedUser.
void FindCaller();
