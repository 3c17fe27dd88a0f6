/*
 * Prepares the standard streams before any reading or writing, then runs the converted arguments.
 */
#include "cli/commandline.h"
#include "cli/platform.h"
#include "cli/restyle.h"

int main(int argc, char** argv) {
  using namespace quillora::cli;
  platform::PrepareStandardStreams();
  return static_cast<int>(RunRestyle(ConvertArguments(platform::NativeArguments(argc, argv))));
}
