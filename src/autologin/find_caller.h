#pragma once

// Looks program.CallerNumber up in the user file and fills program.matchedUser;
// shows the matching user's name, location, alias and phone. CallerNumber is
// left in its normalised form unless it was "unavailable.".
void FindCaller();
