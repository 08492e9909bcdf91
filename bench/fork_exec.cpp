// tolva-fork-exec BBS [WORD...]: the process structure of a node call and
// nothing else, for bench/node-call: it starts (linked as tolva-node is),
// holds SIGCHLD, forks one child that takes a process group of its own off
// the controlling terminal (as the node's child does when it takes no
// terminal) and ends,
// waits for it, and execs BBS with the words; when BBS cannot be run it ends
// as the node does, 127 or 126. Its time is what any node with one child and
// its own exec of the BBS costs before doing any work. It holds the BBS's
// name in a std::string, so that it needs the C++ library as the node does:
// where that library is a shared one, its loading is in the structure too.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  sigset_t ended;
  sigemptyset(&ended);
  sigaddset(&ended, SIGCHLD);
  sigprocmask(SIG_BLOCK, &ended, nullptr);
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    setpgid(0, 0);
    const int controlling = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (controlling >= 0) ioctl(controlling, TIOCNOTTY);
    _exit(0);
  }
  int status = 0;
  sigwaitinfo(&ended, nullptr);
  if (waitpid(child, &status, 0) != child) return 1;
  sigprocmask(SIG_UNBLOCK, &ended, nullptr);
  const std::string bbs = argv[1];
  execv(bbs.c_str(), argv + 1);
  return errno == ENOENT || errno == ENOTDIR ? 127 : 126;
}
