/*
 * Answers whether Escape is down, either by asking the X server for its key map or by following
 * key events through an application-wide filter. Attach picks one of the two, and a non-null
 * connection is the mark by which Down tells them apart. The application object must exist before
 * Attach, which reads it and may install the filter on it.
 */
#include "ui/toolkit/qt/escapekey.h"

#include <qguiapplication_platform.h>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace quillora::toolkit {
namespace {

constexpr xcb_keysym_t EscapeKeysym = 0xff1b;

// Replies from xcb are allocated with malloc and belong to the caller, so they need free and not
// delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

std::vector<std::uint8_t> EscapeKeycodes(xcb_connection_t* connection) {
  std::vector<std::uint8_t> codes;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  // Both ends are valid keycodes, hence the 1: a range of 8 to 255 holds 248 codes.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const auto cookie =
      xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count));
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeReply> reply(
      xcb_get_keyboard_mapping_reply(connection, cookie, nullptr));
  if (!reply || reply->keysyms_per_keycode == 0) return codes;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
  for (int i = 0; i < length; ++i) {
    // The table is flat, with a fixed number of keysyms for each keycode. With 7 per code and a
    // lowest code of 8, entry 9 belongs to code 8 + 9 / 7 = 9. Codes come in rising order, so
    // comparing with the last one found is enough to avoid duplicates.
    const int code = setup->min_keycode + i / reply->keysyms_per_keycode;
    if (keysyms[i] == EscapeKeysym && (codes.empty() || codes.back() != code)) {
      codes.push_back(static_cast<std::uint8_t>(code));
    }
  }
  return codes;
}

}  // namespace

void EscapeKey::Attach(bool tracked) {
  // Attaching again starts clean, with no filter or keycodes left from the previous choice.
  Detach();
  if (!tracked) {
    // The offscreen platform answers for X11 too, but with no connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) {
      connection = x11->connection();
      keycodes = EscapeKeycodes(connection);
      if (!keycodes.empty()) return;
      // Without an Escape keycode the server could not be asked usefully, so the event filter
      // takes over.
      connection = nullptr;
    }
  }
  QCoreApplication::instance()->installEventFilter(this);
  filtering = true;
}

void EscapeKey::Detach() {
  // The application may already be gone, and its filter list with it.
  if (filtering && QCoreApplication::instance()) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
  filtering = false;
  connection = nullptr;
  keycodes.clear();
  trackedDown = false;
}

bool EscapeKey::Down() {
  if (!connection) return trackedDown;
  std::unique_ptr<xcb_query_keymap_reply_t, FreeReply> reply(
      xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
  // A failed query counts as not held.
  if (!reply) return false;
  for (const std::uint8_t code : keycodes) {
    // The key map has one bit per keycode: code 9 is bit 1 of byte 1.
    if (reply->keys[code / 8] & (1u << (code % 8))) return true;
  }
  return false;
}

bool EscapeKey::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Auto-repeat sends release-press pairs while the key stays down.
      if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
        trackedDown = event->type() == QEvent::KeyPress;
      }
      break;
    }
    case QEvent::ApplicationDeactivate:
      trackedDown = false;
      break;
    default:
      break;
  }
  // The filter only watches; the event still reaches its receiver.
  return QObject::eventFilter(watched, event);
}

}  // namespace quillora::toolkit
