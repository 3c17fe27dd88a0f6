/*
 * Runs a program with its standard streams redirected and returns its output, error text and exit
 * code. The types come first because the Windows variant, included below them, uses them too. In
 * the POSIX variant one poll loop feeds the input and drains both outputs together, so neither
 * side can block the other on a full pipe; the child is reaped once the loop ends.
 */
#pragma once

#include <string>

namespace quillora::testing {

/// Where the child's standard input comes from.
enum class InputKind { Pipe, File };
/// Where the child's standard output goes.
enum class OutputKind { Pipe, ClosedPipe, DevFull };

struct ProcessResult {
  std::string output;
  std::string error;
  int exitCode = -1;
};

}  // namespace quillora::testing

#ifdef _WIN32
#include "tests/cli/runprocess_win32.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace quillora::testing {

/// Runs `program` with `arguments` in `folder`, feeding `input`, and gathers what it writes.
/// Kills it after a generous time so that a hang fails the test instead of stalling the run.
inline ProcessResult RunProcess(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::filesystem::path& folder, const std::string& input,
                                InputKind inputKind = InputKind::Pipe,
                                OutputKind outputKind = OutputKind::Pipe) {
  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  // Close-on-exec keeps the parent's pipe ends out of the child. A child holding the write end of
  // its own input would never see that input end.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  int inputFd = -1;
  if (inputKind == InputKind::Pipe) {
    if (::pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    inputFd = inPipe[0];
  } else {
    const std::filesystem::path inputPath = folder / ".stdin";
    const int fd = ::open(inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::size_t done = 0;
    // A write may take only part of the data, so it repeats until all is stored; empty input just
    // leaves an empty file.
    while (fd >= 0 && done < input.size()) {
      const ssize_t put = ::write(fd, input.data() + done, input.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    if (fd < 0 || done != input.size()) throw std::runtime_error("cannot write the input file");
    ::close(fd);
    // Opened afresh so that the child reads from the start of the file.
    inputFd = ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  }
  int outputFd = outPipe[1];
  // Every write to /dev/full fails with ENOSPC. The output pipe then has no writer in the child,
  // so result.output stays empty.
  if (outputKind == OutputKind::DevFull) outputFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  // With the only read end closed before the start, the child's first write to its output already
  // meets a broken pipe.
  if (outputKind == OutputKind::ClosedPipe) {
    ::close(outPipe[0]);
    outPipe[0] = -1;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder change happens before the program is loaded, so a relative program path is resolved
  // from folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The copies made by dup2 do not carry the close-on-exec flag, so streams 0, 1 and 2 stay open
  // in the child.
  posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into argvStrings, which must not grow or go away before the spawn.
  for (std::string& argument : argvStrings) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  ::close(inputFd);
  // The parent must give up its copies of the child's ends: a read reports the end of output only
  // when no write end is left open. The test avoids closing the pipe end twice.
  if (outputFd != outPipe[1]) ::close(outputFd);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  int writeFd = -1;
  if (inputKind == InputKind::Pipe) {
    // Nonblocking, so a full pipe returns EAGAIN instead of stalling the loop that also drains the
    // output. With SIGPIPE ignored, a child that stops reading yields an error from write instead
    // of killing the test.
    writeFd = inPipe[1];
    ::fcntl(writeFd, F_SETFL, O_NONBLOCK);
    ::signal(SIGPIPE, SIG_IGN);
  }

  ProcessResult result;
  std::size_t written = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  int readFds[2] = {outPipe[0], errPipe[0]};
  std::string* sinks[2] = {&result.output, &result.error};
  while (true) {
    // Closing is what tells the child its input has ended. Checked before polling, so empty input
    // ends at once.
    if (writeFd >= 0 && written == input.size()) {
      ::close(writeFd);
      writeFd = -1;
    }
    std::vector<pollfd> fds;
    if (writeFd >= 0) fds.push_back({writeFd, POLLOUT, 0});
    for (int fd : readFds) {
      if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    }
    // Reached when the input is closed and both outputs have reported their end.
    if (fds.empty()) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
    // The one-second limit brings the loop back to the deadline check even when the child is
    // silent. After EINTR all revents are still 0, so the round does nothing.
    if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
    for (const pollfd& entry : fds) {
      // Tests for any event, not just POLLIN, because a closed pipe may report only POLLHUP; the
      // read then returns 0 and retires the descriptor.
      if (entry.revents == 0) continue;
      if (entry.fd == writeFd) {
        const ssize_t put = ::write(writeFd, input.data() + written, input.size() - written);
        if (put > 0) {
          written += static_cast<std::size_t>(put);
        } else if (put < 0 && errno != EAGAIN) {
          // The child stopped reading (it may have found an error early).
          ::close(writeFd);
          writeFd = -1;
        }
        continue;
      }
      for (int k = 0; k < 2; ++k) {
        if (entry.fd != readFds[k]) continue;
        char buffer[65536];
        const ssize_t got = ::read(entry.fd, buffer, sizeof buffer);
        if (got > 0) {
          sinks[k]->append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          ::close(readFds[k]);
          readFds[k] = -1;
        }
      }
    }
  }
  if (writeFd >= 0) ::close(writeFd);
  for (int fd : readFds) {
    if (fd >= 0) ::close(fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A death by signal is reported the way shells do it: SIGKILL, which is 9, gives 137, as after a
  // missed deadline.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace quillora::testing
#endif
