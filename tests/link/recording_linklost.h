#pragma once
// A link-lost window that only remembers what it was asked to show.

#include <string>
#include <vector>

#include "link/exchange.h"

namespace orv::test {

class RecordingLinkLost final : public LinkLostView {
 public:
  void ShowLinkLost(const std::string& text) override { shown.push_back(text); }
  void CloseLinkLost() override { ++closed; }
  std::vector<std::string> shown;
  int closed = 0;
};

}  // namespace orv::test
