// tolva CONFIG: shows the caller's number, writes it to the caller-number file
// and, unless disabled, writes the batch line that logs the caller in. The
// options (--help, --version, --settings CONFIG) answer and end instead.

#include "run/process_setup.h"
#include "run/tolva_run.h"
#include "tolva/command_line.h"

int main(int argc, char** argv) {
  SecureProcess();
  // An option changes nothing that a signal would have to put back, so the
  // signals keep their ordinary actions.
  if (argc > 1 && IsOption(argv[1])) AnswerOption(argc, argv);
  RunTolva(argc > 1 ? argv[1] : nullptr, LoginWordDescriptorFromEnvironment());
}
