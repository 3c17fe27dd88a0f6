#include "cli/commandline.h"
#include "cli/platform.h"
#include "cli/restyle.h"

int main(int argc, char** argv) {
  using namespace quillora::cli;
  platform::PrepareStandardStreams();
#ifdef _WIN32
  // The arguments come again from the UTF-16 command line, argv being in the code page.
  return static_cast<int>(RunRestyle(ConvertArguments(platform::NativeArguments(argc, argv))));
#else
  // Read where they stand: a copy of each would cost more than the argument itself.
  return static_cast<int>(RunRestyle(
      ArgumentList(static_cast<std::size_t>(argc > 0 ? argc - 1 : 0), argv + (argc > 0))));
#endif
}
