#pragma once
// The one way a phase fails and the one way a run ends.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "console/console.h"
#include "text/short_text.h"

enum class Bell { Sound, Silent };

// Exit codes the start-up batch tests.
namespace exit_code {
constexpr std::uint8_t kSuccess = 0;
constexpr std::uint8_t kNoArgument = 1;
constexpr std::uint8_t kCannotOpen = 2;  // configuration file or mailer log
constexpr std::uint8_t kFailure = 3;     // configuration, log start, output files, user file
constexpr std::uint8_t kLogReadFailed = 4;
constexpr std::uint8_t kInterrupted = kInterruptedExitCode;  // given by the console, which acts on the interrupt
}  // namespace exit_code

// The bell (when asked for), the message pieces in order in the current
// colours, a line end, then EndProgram with the code.
[[noreturn]] void FailAndExit(std::initializer_list<ShortText> message, std::uint8_t code, Bell bell);
// The same for a message held whole, of any length: its bytes are shown as
// the pieces of FailAndExit would show them.
[[noreturn]] void FailAndExitWithText(std::string_view message, std::uint8_t code, Bell bell);

// Ends the run: a pending interrupt shows the break echo and makes the code
// 255; nothing else is written and the screen stays as it is.
[[noreturn]] void EndProgram(std::uint8_t code);
