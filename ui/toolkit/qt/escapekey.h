#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace quillora::toolkit {

// The live state of the Escape key. On X11 the server is asked at each call, through Qt's own
// connection, so a key held while another program is active counts as well. Where no such query
// exists (offscreen, Wayland) the state follows the program's own key events instead and is
// cleared when the application loses activation, since the release would then go elsewhere.
class EscapeKey : public QObject {
 public:
  /// Picks the query for the running platform; `tracked` forces the event-following one.
  void Attach(bool tracked);
  void Detach();
  bool Down();
  bool UsesServerQuery() const { return connection != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  xcb_connection_t* connection = nullptr;
  std::vector<std::uint8_t> keycodes;
  bool trackedDown = false;
  bool filtering = false;
};

}  // namespace quillora::toolkit
