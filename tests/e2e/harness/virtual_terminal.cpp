/*
 * Renders a program's terminal output through libvterm and turns it into cells with PC colours and
 * into UTF-8 text. Bytes enter through Feed; while it runs, libvterm calls the two static
 * callbacks, which count bells and collect replies for the program. Cells reads the grid out of
 * libvterm afresh on each call, and the screen text is built from that grid. The callbacks reach
 * their object through the pointer given at registration, so the object has to stay at one
 * address.
 */
#include "harness/virtual_terminal.h"

#include <vterm.h>

#include <utility>

namespace e2e {
namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// against the PC's (black, blue, green, cyan, red, magenta, brown, white).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Defaults are tested first because libvterm marks them with a flag on top of an ordinary colour
// value, which the later tests would classify as a real colour.
int PcColourOf(const VTermState* state, VTermColor colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    // SGR 94 arrives as index 12 and becomes 9; index 16 and up is -2 even if its shade equals a
    // palette entry.
    return colour.indexed.idx < 16 ? PcColourFromAnsi(colour.indexed.idx) : -2;
  }
  // An RGB colour: it is a PC colour only if it is one of the palette's 16.
  for (int index = 0; index < 16; ++index) {
    VTermColor entry;
    vterm_state_get_palette_color(state, index, &entry);
    // The colour is a union, so the rgb members may be compared only once the entry is in RGB
    // form.
    vterm_state_convert_color_to_rgb(state, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green && entry.rgb.blue == colour.rgb.blue) {
      return PcColourFromAnsi(index);
    }
  }
  return -2;
}

}  // namespace

// The table swaps the red and blue bits and leaves the brightness: 1 becomes 4, and 9 becomes 8 +
// 4 = 12. An index outside 0-15 gives -2.
int PcColourFromAnsi(int ansiIndex) {
  if (ansiIndex < 0 || ansiIndex > 15) return -2;
  return ansiIndex < 8 ? kAnsiToPc[ansiIndex] : 8 + kAnsiToPc[ansiIndex - 8];
}

// The number of bytes follows from the size of the code point: U+250C takes the three-byte branch
// and gives E2 94 8C.
std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    auto cp = static_cast<unsigned long>(c);
    auto byte = [&out](unsigned long value) { out.push_back(static_cast<char>(static_cast<unsigned char>(value))); };
    if (cp < 0x80) {
      byte(cp);
    } else if (cp < 0x800) {
      byte(0xC0 | (cp >> 6));
      byte(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      byte(0xE0 | (cp >> 12));
      byte(0x80 | ((cp >> 6) & 0x3F));
      byte(0x80 | (cp & 0x3F));
    } else {
      byte(0xF0 | ((cp >> 18) & 0x07));
      byte(0x80 | ((cp >> 12) & 0x3F));
      byte(0x80 | ((cp >> 6) & 0x3F));
      byte(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string RowTextOf(const std::vector<Cell>& row) {
  std::u32string text;
  for (const Cell& cell : row) text += cell.chars;
  size_t end = text.find_last_not_of(U' ');
  // A row of nothing but spaces has no last character to keep, so it is erased from 0 and becomes
  // empty.
  text.erase(end == std::u32string::npos ? 0 : end + 1);
  return Utf8(text);
}

std::string ScreenTextOf(const std::vector<std::vector<Cell>>& screen) {
  std::vector<std::string> lines;
  for (const auto& row : screen) lines.push_back(RowTextOf(row));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

VirtualTerminal::VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VirtualTerminal::OnOutput, this);

  screen_ = vterm_obtain_screen(vt_);
  // The program's screen is the one the user sees: no alternate screen.
  vterm_screen_enable_altscreen(screen_, 0);
  // Static because libvterm keeps the pointer to this table and uses it long after the constructor
  // returns.
  static const VTermScreenCallbacks callbacks = {
      nullptr,                   // damage
      nullptr,                   // moverect
      nullptr,                   // movecursor
      nullptr,                   // settermprop
      &VirtualTerminal::OnBell,  // bell
      nullptr,                   // resize
      nullptr,                   // sb_pushline
      nullptr,                   // sb_popline
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);

  state_ = vterm_obtain_state(vt_);
  // Bold stays bold: a bright colour must come from the colour itself.
  vterm_state_set_bold_highbright(state_, 0);
}

// libvterm frees the screen and the state along with the terminal they belong to, so neither gets
// a call of its own.
VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

void VirtualTerminal::Feed(const char* bytes, size_t length) {
  while (length > 0) {
    size_t used = vterm_input_write(vt_, bytes, length);
    // Without this a call that consumes nothing would loop for ever.
    if (used == 0) break;
    bytes += used;
    length -= used;
  }
}

std::string VirtualTerminal::TakeReplies() {
  std::string out;
  // The swap leaves replies_ empty, so no reply is handed out, and typed to the program, twice.
  out.swap(replies_);
  return out;
}

void VirtualTerminal::CursorPosition(int& row, int& column) const {
  VTermPos pos{0, 0};
  vterm_state_get_cursorpos(state_, &pos);
  row = pos.row;
  column = pos.col;
}

std::vector<std::vector<Cell>> VirtualTerminal::Cells() const {
  std::vector<std::vector<Cell>> grid(static_cast<size_t>(rows_));
  for (int r = 0; r < rows_; ++r) {
    auto& line = grid[static_cast<size_t>(r)];
    line.resize(static_cast<size_t>(columns_));
    for (int c = 0; c < columns_; ++c) {
      VTermScreenCell vc{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &vc);
      Cell& cell = line[static_cast<size_t>(c)];
      std::u32string chars;
      if (vc.chars[0] == 0xFFFFFFFFu) {
        // right half of a wide glyph: no character of its own
      } else if (vc.chars[0] == 0) {
        // A cell never written or erased reads as a space, which keeps later text of the row in
        // its column.
        chars.assign(1, U' ');
      } else {
        // A cell filled to its limit has no terminating zero, hence the bound as well as the zero
        // test.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i] != 0; ++i) {
          chars.push_back(static_cast<char32_t>(vc.chars[i]));
        }
      }
      cell.chars = std::move(chars);
      // The colours are taken as libvterm holds them; reverse video is only flagged below, not
      // applied by swapping the two.
      cell.fg = PcColourOf(state_, vc.fg, true);
      cell.bg = PcColourOf(state_, vc.bg, false);
      cell.blink = vc.attrs.blink != 0;
      cell.bold = vc.attrs.bold != 0;
      cell.reverse = vc.attrs.reverse != 0;
    }
  }
  return grid;
}

std::string VirtualTerminal::Text() const { return ScreenTextOf(Cells()); }

int VirtualTerminal::OnBell(void* user) {
  ++static_cast<VirtualTerminal*>(user)->bells_;
  return 1;
}

void VirtualTerminal::OnOutput(const char* bytes, size_t length, void* user) {
  static_cast<VirtualTerminal*>(user)->replies_.append(bytes, length);
}

}  // namespace e2e
