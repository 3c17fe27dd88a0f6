/*
 * Carries standard input through a restyler to a buffered output. RestyleStream pulls pieces from
 * InputSource, which reads the descriptor directly, through a ReadAhead thread, or from its own
 * kept copy once rewound. Keeping happens on the first pass only, and only for input that cannot
 * be sought in place. Reader thread and caller share one ring under a mutex. Input errors travel
 * back as InputFailure, while write errors stay in Output for the caller to ask about.
 */
#include "cli/streams.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "styles/streamrestyler.h"
#include "text/utf16.h"

namespace quillora::cli {
namespace {

constexpr std::size_t PipeBytes = std::size_t{1} << 18;

InputFailure ReadFailure(int error) {
  return {ExitCode::IoError, "cannot read standard input: " + platform::ErrorText(error)};
}

InputFailure SpoolFailure(int error) {
  return {ExitCode::IoError,
          "cannot keep standard input in a temporary file: " + platform::ErrorText(error)};
}

}  // namespace

// Reads a pipe or terminal on a thread of its own into a ring of blocks: the copy out of the
// pipe then runs on another core while the caller restyles the block before.
class ReadAhead {
 public:
  ReadAhead(int fd, std::size_t blockBytes) : shared(std::make_shared<Shared>()) {
    for (auto& block : shared->blocks) block.resize(blockBytes);
    // Started last, once every block has its size, because Fill reads into the blocks at once. If
    // no thread can be had this throws std::system_error, which Fetch catches.
    thread = std::thread(Fill, shared, fd);
  }

  ~ReadAhead() {
    bool finished = false;
    {
      const std::lock_guard lock(shared->mutex);
      // Set under the mutex, so that Fill cannot test the flag, miss the change and then sleep
      // through the notification.
      shared->stop = true;
      finished = shared->finished;
    }
    shared->freed.notify_one();
    // A thread still waiting for input that may never come cannot be joined; it owns its
    // share of the ring and ends with the process.
    if (finished) {
      thread.join();
    } else {
      thread.detach();
    }
  }

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Whether the next Take has its block already.
  bool Ready() {
    const std::lock_guard lock(shared->mutex);
    // The block in the caller's hands still counts as filled, so while one is held a further one
    // is there only from a count of 2.
    return shared->filled > (holding ? 1u : 0u);
  }

  /// Gives the block before back and waits for the next; `got` 0 at the end.
  int Take(const char*& bytes, std::size_t& got) {
    std::unique_lock lock(shared->mutex);
    if (holding) {
      // An empty block marks the end or an error, and Fill has returned after it. It is never
      // given back: each later call repeats the same result instead of waiting for a block that
      // cannot come.
      if (shared->sizes[head] == 0) {
        got = 0;
        return shared->errors[head];
      }
      head = (head + 1) % Blocks;
      // Only now may Fill reuse the block. Until this call it stayed counted, which kept the bytes
      // handed out earlier from being overwritten.
      --shared->filled;
      shared->freed.notify_one();
    }
    shared->ready.wait(lock, [&] { return shared->filled > 0; });
    holding = true;
    bytes = shared->blocks[head].data();
    got = shared->sizes[head];
    return shared->errors[head];
  }

 private:
  static constexpr std::size_t Blocks = 8;

  struct Shared {
    platform::Mutex mutex;
    platform::Condition ready;
    platform::Condition freed;
    std::vector<char> blocks[Blocks];
    std::size_t sizes[Blocks] = {};
    int errors[Blocks] = {};
    std::size_t filled = 0;
    bool stop = false;
    bool finished = false;
  };

  // Takes its share of the ring by value, so the blocks outlive a ReadAhead that detached the
  // thread. The read runs without the lock: the block at tail is not yet counted in filled, so
  // Take does not touch it.
  static void Fill(std::shared_ptr<Shared> shared, int fd) {
    for (std::size_t tail = 0;; tail = (tail + 1) % Blocks) {
      {
        std::unique_lock lock(shared->mutex);
        shared->freed.wait(lock, [&] { return shared->stop || shared->filled < Blocks; });
        if (shared->stop) break;
      }
      std::vector<char>& block = shared->blocks[tail];
      const platform::IoResult read = platform::Read(fd, block.data(), block.size());
      bool end = false;
      {
        const std::lock_guard lock(shared->mutex);
        // A failed read is stored with size 0, so one test on the size ends the loop for both end
        // of input and error.
        shared->sizes[tail] = read.error != 0 ? 0 : read.bytes;
        shared->errors[tail] = read.error;
        ++shared->filled;
        end = shared->sizes[tail] == 0;
        shared->finished = end;
      }
      shared->ready.notify_one();
      if (end) return;
    }
    const std::lock_guard lock(shared->mutex);
    shared->finished = true;
  }

  std::shared_ptr<Shared> shared;
  std::thread thread;
  std::size_t head = 0;
  bool holding = false;
};

std::string InvalidUtf8Message(std::string_view what, std::uint64_t offset, unsigned char byte) {
  std::string message(what);
  message += " is not valid UTF-8: byte ";
  message += text::utf16::HexByte(byte);
  message += " at offset ";
  message += std::to_string(offset);
  return message;
}

Output::Output(int descriptor, std::size_t capacity) : fd(descriptor), buffer(capacity) {}

Output::~Output() { Flush(); }

void Output::Write(const char* bytes, std::size_t count) {
  if (error != 0) return;
  // With 65,536 bytes of capacity and 60,000 used, a write of 10,000 flushes and is then buffered,
  // while one of 70,000 flushes and goes straight to the descriptor. Flushing first keeps the
  // bytes in order.
  if (used + count > buffer.size()) {
    Flush();
    if (error != 0) return;
    if (count >= buffer.size()) {
      error = platform::Write(fd, bytes, count).error;
      return;
    }
  }
  if (count > 0) std::memcpy(buffer.data() + used, bytes, count);
  used += count;
}

void Output::Flush() {
  if (error == 0 && used > 0) error = platform::Write(fd, buffer.data(), used).error;
  used = 0;
}

// Uses the largest unit that divides the size exactly: 1,536 MiB is no whole number of GiB and
// stays "1536 MiB", and 0 gives "0 bytes".
std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
  constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
  if (bytes > 0 && bytes % GiB == 0) return std::to_string(bytes / GiB) + " GiB";
  if (bytes > 0 && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

InputSource::InputSource(int descriptor, std::optional<KeptInput> kept)
    : fd(descriptor), keep(kept) {
  regularFile = platform::IsRegularFile(fd);
  if (keep && regularFile) {
    // The descriptor may not stand at the start of the file, so Rewind returns to this offset
    // rather than to 0. A negative position leaves inPlace false, and the input is then kept like
    // a pipe's.
    start = platform::Position(fd);
    inPlace = start >= 0;
  }
}

InputSource::~InputSource() {
  if (spoolFd >= 0) platform::Close(spoolFd);
}

InputFailure InputSource::Replay(std::size_t most, const char*& bytes, std::size_t& got) {
  // The copy is either wholly in the temporary file or wholly in memory, never split, so the open
  // descriptor alone decides.
  if (spoolFd >= 0) {
    piece.resize(most);
    bytes = piece.data();
    const platform::IoResult read = platform::Read(spoolFd, piece.data(), most);
    if (read.error != 0) return SpoolFailure(read.error);
    got = read.bytes;
    return {};
  }
  bytes = memory.data() + memoryRead;
  got = std::min(most, memory.size() - memoryRead);
  memoryRead += got;
  return {};
}

InputFailure InputSource::Fetch(std::size_t most, const char*& bytes, std::size_t& got) {
  if (replaying && !inPlace) return Replay(most, bytes, got);
  // A console that shows typed text only while it is read is read in turn, so that a line is
  // read only once the outcome of the one before is on screen.
  if (!aheadTried && !regularFile && !replaying && !platform::EchoesOnlyWhileRead(fd)) {
    // Set before the attempt, so a thread that could not be started is not tried for again at
    // every piece.
    aheadTried = true;
    // Room for several blocks lets the pipe's writer run ahead instead of waiting on each.
    platform::EnlargePipe(fd, PipeBytes);
    try {
      // The blocks take their size from this first `most`, so later calls should ask for no less.
      ahead = std::make_unique<ReadAhead>(fd, most);
    } catch (const std::system_error&) {
      // No thread to spare: read in turn.
    }
  }
  if (ahead != nullptr && !replaying) {
    if (const int error = ahead->Take(bytes, got); error != 0) return ReadFailure(error);
    // The thread has marked itself finished along with the empty block, so the destructor joins it
    // here without waiting for input.
    if (got == 0) ahead.reset();
    return {};
  }
  piece.resize(most);
  bytes = piece.data();
  const platform::IoResult read = platform::Read(fd, piece.data(), most);
  if (read.error != 0) return ReadFailure(read.error);
  got = read.bytes;
  return {};
}

InputFailure InputSource::Next(std::size_t most, const char*& bytes, std::size_t& got) {
  got = 0;
  InputFailure failure = Fetch(most, bytes, got);
  if (failure.exitCode == ExitCode::Success && keep && !inPlace && !replaying)
    return Keep(bytes, got);
  return failure;
}

std::string InputSource::NotUtf8Hint() const { return platform::NotUtf8Hint(fd); }

bool InputSource::MayWait() const {
  // A regular file and a kept copy never make a reader wait.
  if (replaying || regularFile) return false;
  if (ahead != nullptr) return !ahead->Ready();
  return platform::MayWait(fd);
}

InputFailure InputSource::Keep(const char* bytes, std::size_t count) {
  // keptBytes never passes mostBytes, so the subtraction cannot wrap, as adding count to keptBytes
  // might. With 10 bytes of room left, a piece of 10 is kept and one of 11 refused.
  if (count > keep->mostBytes - keptBytes) {
    const std::string mode(keep->mode);
    return {ExitCode::IoError, "standard input from a pipe or terminal goes past the " +
                                   SizeText(keep->mostBytes) + " that " + mode +
                                   " keeps to read again; give the text as a file: "
                                   "quillora-restyle " +
                                   mode + " < FILE"};
  }
  keptBytes += count;
  if (spoolFd < 0 && memory.size() + count <= keep->memoryBytes) {
    memory.insert(memory.end(), bytes, bytes + count);
    return {};
  }
  // The first piece past memoryBytes moves everything to the file: what memory holds is written
  // first, then the new piece, so the copy keeps the input's order. Later pieces are appended
  // directly.
  if (spoolFd < 0) {
    const platform::TemporaryFile file = platform::OpenTemporaryFile();
    if (file.fd < 0) return SpoolFailure(file.error);
    spoolFd = file.fd;
    if (const platform::IoResult put = platform::Write(spoolFd, memory.data(), memory.size());
        put.error != 0) {
      return SpoolFailure(put.error);
    }
    memory.clear();
    memory.shrink_to_fit();
  }
  if (const platform::IoResult put = platform::Write(spoolFd, bytes, count); put.error != 0) {
    return SpoolFailure(put.error);
  }
  return {};
}

InputFailure InputSource::Rewind() {
  // Stays set from here on, so later passes neither keep the input a second time nor use the
  // read-ahead thread, and Rewind can be called again for each further pass.
  replaying = true;
  memoryRead = 0;
  if (inPlace) {
    if (!platform::SeekTo(fd, start))
      return {ExitCode::IoError, "cannot read standard input again"};
  } else if (spoolFd >= 0 && !platform::SeekTo(spoolFd, 0)) {
    return {ExitCode::IoError, "cannot read the temporary copy of standard input again"};
  }
  return {};
}

InputFailure RestyleStream(InputSource& input, styles::StreamRestyler& restyler, Output& output,
                           std::size_t pieceBytes) {
  std::vector<char> out(restyler.MaxOutputBytes(pieceBytes));
  for (;;) {
    // Flushing before a possible wait shows the reader everything restyled so far, while input
    // that is ready keeps filling the buffer.
    if (input.MayWait()) output.Flush();
    const char* in = nullptr;
    std::size_t got = 0;
    if (InputFailure failure = input.Next(pieceBytes, in, got);
        failure.exitCode != ExitCode::Success) {
      return failure;
    }
    // An empty piece means the end of input, where Finish gives out what the restyler still holds.
    const std::size_t written =
        got == 0 ? restyler.Finish(out.data()) : restyler.Restyle(in, got, out.data());
    // Written before the failure check, so the outcome of the text ahead of a bad byte still
    // reaches the output.
    output.Write(out.data(), written);
    if (restyler.Failed()) {
      return {ExitCode::DataError,
              InvalidUtf8Message("standard input", restyler.ErrorOffset(), restyler.ErrorByte()) +
                  input.NotUtf8Hint()};
    }
    // A failed write ends the loop too, yet returns success: the caller must look at
    // output.Failed() as well, after a last Flush.
    if (got == 0 || output.Failed()) return {};
  }
}

}  // namespace quillora::cli
