/*
 * Tears the interface down with the toolkit last, also after a failed StartUp, when no window may
 * exist.
 */
#include "ui/shutdown.h"

#include "ui/startup.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::ui {

int ShutDown(int exitCode) {
  quillora::toolkit::DestroyToolTip();
  quillora::toolkit::DestroyWindow();
  ReleaseOfferedAlphabets();
  quillora::toolkit::Release();
  return exitCode;
}

}  // namespace quillora::ui
