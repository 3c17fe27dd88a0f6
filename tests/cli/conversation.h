#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/runprocess.h"

#ifdef _WIN32
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#else
#include <poll.h>
#endif

namespace quillora::testing {

/// A running program whose standard input the test writes a little at a time, as a terminal
/// or `tail -f` would, reading back what it has written so far.
#ifdef _WIN32
class Conversation {
 public:
  Conversation(const std::string& program, const std::vector<std::string>& arguments)
      : in(true), out(false) {
    // Standard error goes where the test's own goes.
    child.emplace(program, arguments, std::filesystem::current_path(), in.read, out.write,
                  ::GetStdHandle(STD_ERROR_HANDLE));
    Pipe::Close(in.read);
    Pipe::Close(out.write);
    reader = std::thread([this] {
      char buffer[4096];
      DWORD got = 0;
      while (::ReadFile(out.read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        const std::lock_guard<std::mutex> lock(mutex);
        received.append(buffer, got);
        arrived.notify_all();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      ended = true;
      arrived.notify_all();
    });
  }
  ~Conversation() {
    CloseInput();
    child.reset();
    if (reader.joinable()) reader.join();
  }
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  void Send(std::string_view bytes) {
    DWORD put = 0;
    ASSERT_TRUE(
        ::WriteFile(in.write, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
    ASSERT_EQ(put, bytes.size());
  }
  void CloseInput() { Pipe::Close(in.write); }

  /// Everything written so far once it reaches `size` bytes; less only when the program ends
  /// its output or a generous deadline passes, which fails the test rather than hang it.
  std::string ReadUntil(std::size_t size) {
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait_for(lock, std::chrono::seconds(60),
                     [&] { return ended || received.size() >= size; });
    return received;
  }

  int Wait() { return child->Wait(); }

  /// Whether the program has closed its output (as it does when it ends).
  bool OutputEnded() {
    const std::lock_guard<std::mutex> lock(mutex);
    return ended;
  }

 private:
  Pipe in;
  Pipe out;
  std::optional<ChildProcess> child;
  std::thread reader;
  std::mutex mutex;
  std::condition_variable arrived;
  std::string received;
  bool ended = false;
};
#else
class Conversation {
 public:
  Conversation(const std::string& program, const std::vector<std::string>& arguments) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild = in[1];
    fromChild = out[0];
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
  }
  ~Conversation() {
    CloseInput();
    if (fromChild >= 0) ::close(fromChild);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  void Send(std::string_view bytes) {
    ASSERT_EQ(::write(toChild, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    if (toChild >= 0) ::close(toChild);
    toChild = -1;
  }

  /// Everything written so far once it reaches `size` bytes; less only when the program ends
  /// its output or a generous deadline passes, which fails the test rather than hang it.
  std::string ReadUntil(std::size_t size) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received.size() < size && std::chrono::steady_clock::now() < deadline) {
      pollfd entry{fromChild, POLLIN, 0};
      if (::poll(&entry, 1, 1000) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fromChild, buffer, sizeof buffer);
      if (got <= 0) {
        ended = true;
        break;
      }
      received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
  }

  /// Whether the program has closed its output (as it does when it ends).
  bool OutputEnded() const { return ended; }

  int Wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid = -1;
  int toChild = -1;
  int fromChild = -1;
  std::string received;
  bool ended = false;
};

#endif

}  // namespace quillora::testing
