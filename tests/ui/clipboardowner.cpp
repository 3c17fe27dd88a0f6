// Owns the X11 clipboard and hands out the UTF-8 text of a file the way large transfers go
// (INCR, in chunks), optionally going away in the middle of a transfer like a program that is
// closed while someone pastes from it.
// Usage: quillora_test_clipboardowner FILE [LEAVE-AFTER]
// LEAVE-AFTER: "never" (default) serves every request in full; "targets" ends before answering
// the first request for the list of formats; a number N ends after sending N chunks of the
// text. Prints "ready" once it owns the clipboard; ends when another client takes it.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "tests/ui/xcbatom.h"

namespace {

// Small against the server's request limit, large enough that the reader's pauses between
// chunks stay few.
constexpr std::size_t ChunkBytes = 1 << 20;

using quillora::uitesting::Atom;

// A transfer in progress to one requestor's property.
struct Transfer {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::size_t sent = 0;
  bool finished = false;
};

class Owner {
 public:
  Owner(xcb_connection_t* server, std::string content, long chunksBeforeLeaving, bool atTargets)
      : connection(server),
        text(std::move(content)),
        leaveAfterChunks(chunksBeforeLeaving),
        leaveAtTargets(atTargets) {
    clipboard = Atom(connection, "CLIPBOARD");
    targets = Atom(connection, "TARGETS");
    incr = Atom(connection, "INCR");
    utf8 = Atom(connection, "UTF8_STRING");
    plain = Atom(connection, "text/plain;charset=utf-8");
  }

  bool TakeClipboard() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    auto* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owned = reply && reply->owner == window;
    std::free(reply);
    return owned;
  }

  // Serves requests until the clipboard goes to someone else or it is time to leave.
  void Serve() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
      const std::uint8_t kind = event->response_type & 0x7f;
      bool more = true;
      if (kind == XCB_SELECTION_REQUEST) {
        more = Answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
      } else if (kind == XCB_PROPERTY_NOTIFY) {
        more = Continue(*reinterpret_cast<xcb_property_notify_event_t*>(event));
      } else if (kind == XCB_SELECTION_CLEAR) {
        more = false;
      }
      std::free(event);
      xcb_flush(connection);
      if (!more) return;
    }
  }

 private:
  void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
  }

  bool Answer(const xcb_selection_request_event_t& request) {
    // Old clients ask with no property; the answer then goes to the target's name.
    const xcb_atom_t property =
        request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (request.target == targets) {
      if (leaveAtTargets) return false;
      const xcb_atom_t offered[] = {targets, utf8, plain};
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                          XCB_ATOM_ATOM, 32, 3, offered);
      Notify(request, property);
      return true;
    }
    if (request.target != utf8 && request.target != plain) {
      Notify(request, XCB_ATOM_NONE);
      return true;
    }
    if (text.size() <= ChunkBytes) {
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                          request.target, 8, static_cast<std::uint32_t>(text.size()), text.data());
      Notify(request, property);
      return true;
    }
    // Announce the size, then send a chunk each time the requestor has taken the last one.
    const std::uint32_t size = static_cast<std::uint32_t>(text.size());
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1,
                        &size);
    transfers[{request.requestor, property}] = Transfer{request.target};
    Notify(request, property);
    return true;
  }

  bool Continue(const xcb_property_notify_event_t& event) {
    if (event.state != XCB_PROPERTY_DELETE) return true;
    const auto found = transfers.find({event.window, event.atom});
    if (found == transfers.end()) return true;
    Transfer& transfer = found->second;
    if (transfer.finished) {
      transfers.erase(found);
      return true;
    }
    if (leaveAfterChunks >= 0 && chunksSent >= leaveAfterChunks) return false;
    const std::size_t length = std::min(ChunkBytes, text.size() - transfer.sent);
    // The empty chunk after the last one ends the transfer.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, event.window, event.atom, transfer.type,
                        8, static_cast<std::uint32_t>(length), text.data() + transfer.sent);
    transfer.sent += length;
    transfer.finished = length == 0;
    if (length > 0) ++chunksSent;
    return true;
  }

  xcb_connection_t* connection;
  std::string text;
  long leaveAfterChunks;
  bool leaveAtTargets;
  long chunksSent = 0;
  xcb_window_t window = 0;
  xcb_atom_t clipboard, targets, incr, utf8, plain;
  std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s FILE [never|targets|CHUNKS]\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::string leave = argc == 3 ? argv[2] : "never";
  long chunks = -1;
  if (leave != "never" && leave != "targets") {
    char* end = nullptr;
    chunks = std::strtol(leave.c_str(), &end, 10);
    if (*end != '\0' || chunks < 0) {
      std::fprintf(stderr, "not a chunk count: %s\n", leave.c_str());
      return 2;
    }
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "cannot connect to the X display\n");
    return 1;
  }
  Owner owner(connection, std::move(text), chunks, leave == "targets");
  if (!owner.TakeClipboard()) {
    std::fprintf(stderr, "cannot own the clipboard\n");
    xcb_disconnect(connection);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  owner.Serve();
  // Going away without a word, as a program that is closed does.
  xcb_disconnect(connection);
  return 0;
}
