#pragma once
// The hourglass while something long runs on the user-interface thread. Held for the scope of
// the work, so the cursor comes back however the work ends (an exception included).

#include <QApplication>

namespace orv {

class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace orv
