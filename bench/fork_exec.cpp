// tolva-fork-exec BBS [WORD...]: the process structure of a node call and
// nothing else, for bench/node-call: it starts (linked as tolva-node is),
// holds SIGCHLD, forks one child that starts a session of its own and ends,
// waits for it, and execs BBS with the words; when BBS cannot be run it ends
// as the node does, 127 or 126. Its time is what any node with one child and
// its own exec of the BBS costs before doing any work. It holds the BBS's
// name in a std::string, so that it needs the C++ library as the node does:
// where that library is a shared one, its loading is in the structure too.

#include <signal.h>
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
    setsid();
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
