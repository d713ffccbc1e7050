#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace orvane::bench {

// Keys as a viewer's keyboard gives them: through the X server's test extension (XTEST) over a
// connection of its own, to whichever window has the X focus, so the key takes the same road to
// every process. Used from one thread.
class WindowKeys {
 public:
  using Clock = std::chrono::steady_clock;

  WindowKeys() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &testExtension());
    valid_ = test && test->present;
  }
  ~WindowKeys() { xcb_disconnect(connection_); }
  WindowKeys(const WindowKeys&) = delete;
  WindowKeys& operator=(const WindowKeys&) = delete;

  bool valid() const { return valid_; }

  // Gives `window` the keyboard focus, as a viewer's click on it would.
  void focus(uint32_t window) {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
  }

  // Presses and releases the key that gives `keysym`; returns when the press was sent to the X
  // server, or nothing when no key gives it.
  std::optional<Clock::time_point> tap(uint32_t keysym) {
    const xcb_keycode_t code = keycodeOf(keysym);
    if (!valid_ || code == 0) return std::nullopt;
    const Clock::time_point at = Clock::now();
    fakeInput(XCB_KEY_PRESS, code);
    xcb_flush(connection_);
    fakeInput(XCB_KEY_RELEASE, code);
    sync();
    return at;
  }

  static constexpr uint32_t kUp = 0xff52;

 private:
  static xcb_extension_t& testExtension() {
    static xcb_extension_t id = {"XTEST", 0};
    return id;
  }

  // Waits until the server has handled every request sent so far.
  void sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_keycode_t keycodeOf(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, uint8_t(count)),
        nullptr);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int per = map->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    for (int i = 0; i < count * per && found == 0; ++i) {
      if (syms[i] == keysym) found = xcb_keycode_t(setup->min_keycode + i / per);
    }
    std::free(map);
    return found;
  }

  // The extension's FakeInput request (minor opcode 2), 36 bytes.
  void fakeInput(uint8_t type, xcb_keycode_t code) {
    struct Request {
      uint8_t major;
      uint8_t minor;
      uint16_t length;
      uint8_t type;
      uint8_t detail;
      uint8_t pad0[2];
      uint32_t time;
      xcb_window_t root;
      uint8_t pad1[8];
      int16_t rootX;
      int16_t rootY;
      uint8_t pad2[7];
      uint8_t device;
    } request{};
    static_assert(sizeof(Request) == 36);
    request.type = type;
    request.detail = code;
    request.root = root_;
    static const xcb_protocol_request_t kind = {2, &testExtension(), 2, 1};
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_send_request(connection_, 0, parts + 2, &kind);
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  bool valid_ = false;
};

}  // namespace orvane::bench
