#include "cli/commandline.h"
#include "cli/platform.h"
#include "cli/restyle.h"

int main(int argc, char** argv) {
  quillora::cli::platform::PrepareStandardStreams();
  return quillora::cli::RunRestyle(quillora::cli::SystemArguments(argc, argv));
}
