#pragma once
// A window that belongs to an object but may also close and delete itself
// (Qt::WA_DeleteOnClose). The owner holds it as a member: when the owner goes, the window goes
// with that member, so a window that reads other members of its owner is declared after them and
// is deleted before them, by the language's own order, not by a hand-written order of deletes.
// A window that deleted itself reads as empty.

#include <QPointer>

namespace orv {

template <class Window>
class OwnedWindow {
 public:
  OwnedWindow() = default;
  OwnedWindow(const OwnedWindow&) = delete;
  OwnedWindow& operator=(const OwnedWindow&) = delete;
  ~OwnedWindow() { delete window_.data(); }

  // Deletes the window held, if any, and holds `window` instead.
  void Reset(Window* window = nullptr) {
    Window* old = window_.data();
    window_ = window;
    delete old;
  }
  // Lets go of a window that is deleting itself.
  void Forget() { window_ = nullptr; }

  Window* get() const { return window_.data(); }
  Window* operator->() const { return window_.data(); }
  explicit operator bool() const { return !window_.isNull(); }

 private:
  QPointer<Window> window_;
};

}  // namespace orv
