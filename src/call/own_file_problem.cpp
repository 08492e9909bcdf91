#include "call/own_file_problem.h"

#include <cerrno>
#include <cstring>

std::string OwnFileProblem(int error) {
  switch (error) {
    case ELOOP:
      return "it is a symbolic link, or one is on its way";
    case EPERM:
      return "it, or a directory on its way, belongs to another user or may be written by others";
    case EINVAL:
      return "it is not a regular file";
    default:
      return std::strerror(error);
  }
}
