// A terminal emulator (libvterm) that the harness feeds with everything the
// program writes to its pseudo-terminal, so tests can look at the screen the
// way a user would see it.
#pragma once

#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace e2e {

// One character cell of the rendered screen.
struct Cell {
  // The glyph, with any combining characters; U" " for a blank cell, empty
  // for the right half of a double-width glyph.
  std::u32string chars = U" ";
  // PC colour numbers 0-15, -1 for the terminal's default colour, -2 for a
  // colour outside the 16-colour PC set (256-colour or RGB).
  int fg = -1;
  int bg = -1;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

// PC colour of an ANSI colour index 0-15 (its own inverse for 0-7).
int PcColourFromAnsi(int ansiIndex);

// UTF-8 encoding of a code point sequence.
std::string Utf8(const std::u32string& text);

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  // Interprets output of the program.
  void Feed(const char* bytes, size_t length);
  // Bytes the terminal sends back (answers to status queries), to be written
  // to the pty as input. Cleared by the call.
  std::string TakeReplies();

  int Bells() const { return bells_; }
  void CursorPosition(int& row, int& column) const;
  std::vector<std::vector<Cell>> Cells() const;
  // Rows as UTF-8, trailing blanks trimmed, joined by '\n'; trailing empty
  // rows trimmed.
  std::string Text() const;

 private:
  static int OnBell(void* user);
  static void OnOutput(const char* bytes, size_t length, void* user);

  int rows_;
  int columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  int bells_ = 0;
  std::string replies_;
};

// Row texts and whole-screen text of a cell grid, as VirtualTerminal::Text.
std::string RowTextOf(const std::vector<Cell>& row);
std::string ScreenTextOf(const std::vector<std::vector<Cell>>& screen);

}  // namespace e2e
