// A fuzz target's kept inputs as an ordinary test: each file of the folders named on the command
// line goes once through LLVMFuzzerTestOneInput, as the fuzzer would give it. A crash, an abort
// or a sanitizer report fails the run; the file's name is printed first, so the log shows which.
// A folder that does not exist is passed over (a target need not have kept a crash yet), but a
// run that replays nothing fails, so a misnamed corpus cannot pass unseen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as with libFuzzer: a target that needs set-up before its first input defines it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

#if !defined(__SANITIZE_ADDRESS__)
// A target may hand its sanitizer reports to a descriptor of its own; a build without the
// sanitizer runtime has no reports to hand.
extern "C" void __sanitizer_set_report_fd(void*) {}
#endif

namespace {

std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> inputs;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return inputs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

bool Replay(const std::filesystem::path& input) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(input, error);
  std::ifstream stream(input, std::ios::binary);
  std::vector<char> bytes(error ? 0 : static_cast<std::size_t>(size));
  if (error || !stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    std::fprintf(stderr, "error: cannot read %s\n", input.c_str());
    return false;
  }
  // A heap block of exactly the input's size, as libFuzzer gives it, so that a read past the
  // end is the address sanitizer's to catch.
  auto data = std::make_unique<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), data.get());
  std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
  std::fflush(stderr);
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
    return 2;
  }
  const std::vector<std::filesystem::path> folders(argv + 1, argv + argc);
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  std::size_t replayed = 0;
  for (const std::filesystem::path& folder : folders) {
    for (const std::filesystem::path& input : InputsIn(folder)) {
      if (!Replay(input)) return 1;
      ++replayed;
    }
  }
  if (replayed == 0) {
    std::fprintf(stderr, "error: no inputs in the folders given\n");
    return 1;
  }
  std::fprintf(stderr, "replayed %zu inputs\n", replayed);
  return 0;
}
