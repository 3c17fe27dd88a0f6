/*
 * Reads and steers the backend through its one shared State(), so tests act on the live window,
 * controls and queue.
 */
#include "ui/toolkit/qt/testing/testhooks.h"

#include "ui/toolkit/qt/toolkitstate.h"

namespace quillora::toolkit::testing {

using qt::State;

QWidget* Window() { return State().window.get(); }

QWidget* NativeControl(Control number) { return qt::ControlWidget(number); }

std::size_t PendingEvents() { return State().events.Size(); }

// Call after Initialize, whose own Attach(false) would undo it.
void TrackEscapeKeyEvents() { State().escape.Attach(true); }

bool EscapeKeyFromServer() { return State().escape.UsesServerQuery(); }

}  // namespace quillora::toolkit::testing
