// Runs a command and reports its peak resident set in bytes on descriptor 3; exits with the
// command's status. A program started straight from a large one inherits that one's peak in
// ru_maxrss, so the benchmark starts this small process first and lets it start the command.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const pid_t pid = ::fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    ::close(3);
    ::execvp(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return 2;
  // Linux gives ru_maxrss in KiB.
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%ld\n", usage.ru_maxrss * 1024L);
  if (length > 0 && ::write(3, line, static_cast<std::size_t>(length)) != length) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
