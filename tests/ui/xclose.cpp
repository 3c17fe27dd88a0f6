// Asks an X11 window to close the way a window manager's close button does: a WM_PROTOCOLS
// client message carrying WM_DELETE_WINDOW. Usage: quillora_test_xclose WINDOW-ID
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/ui/xcbatom.h"

using quillora::uitesting::Atom;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
    return 2;
  }
  const auto window = static_cast<xcb_window_t>(std::stoul(argv[1], nullptr, 0));
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "cannot connect to the X display\n");
    return 1;
  }
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(connection, "WM_PROTOCOLS");
  message.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  const xcb_void_cookie_t sent = xcb_send_event_checked(
      connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  // Waiting for the server's answer: xcb_disconnect shuts the socket down at once, and a busy
  // server that sees the hang-up first drops the client with its unread requests.
  xcb_generic_error_t* error = xcb_request_check(connection, sent);
  const bool failed = error != nullptr || xcb_connection_has_error(connection) != 0;
  if (error) std::fprintf(stderr, "the close request was refused: X error %d\n", error->error_code);
  std::free(error);
  xcb_disconnect(connection);
  return failed ? 1 : 0;
}
