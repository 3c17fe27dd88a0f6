#include <cstdio>

#include "ui/eventloop.h"
#include "ui/shutdown.h"
#include "ui/startup.h"
#include "ui/toolkit/toolkit.h"

int main() {
  if (!quillora::ui::StartUp()) {
    // Ending quietly with success would hide that the window never appeared.
    std::fprintf(stderr, "quillora: %s\n", quillora::toolkit::FailureReason().c_str());
    return quillora::ui::ShutDown(1);
  }
  quillora::ui::RunEventLoop();
  return quillora::ui::ShutDown(0);
}
