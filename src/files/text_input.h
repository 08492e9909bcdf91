#pragma once
// Reading a text file byte by byte through a buffer: the configuration file.
// The file is named exactly as typed (no case resolution) and opened for
// reading only. The open blocks as the system's open does, so a FIFO waits for
// its writer; a directory cannot be opened. A read that fails once the file is
// open ends the input as the end of the file would.

#include <cstddef>

struct TextInput {
  int fd = -1;
  bool ended = false;      // the end of the file was reached or a read failed
  std::size_t next = 0;    // the next unread byte in buffer
  std::size_t filled = 0;  // bytes of buffer that hold file data
  unsigned char buffer[4096];
};

bool OpenTextInput(TextInput& input, const char* name);
// The next byte, left unread; false when no byte is left.
bool PeekTextByte(TextInput& input, unsigned char& byte);
// Passes over the byte that PeekTextByte gave.
void SkipTextByte(TextInput& input);
void CloseTextInput(TextInput& input);
