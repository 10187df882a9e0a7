#pragma once
// One program for many starts, over a local socket: the first start listens, a later one hands
// its file over and ends.

#include <QObject>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/handover.h"

class QByteArray;
class QLocalServer;
class QLocalSocket;

namespace orv {

class QtHandover final : public QObject, public HandoverInbox {
  Q_OBJECT

 public:
  explicit QtHandover(QObject* parent = nullptr);
  ~QtHandover() override;

  // Becomes the first start at `socket`, or hands `files` (absolute paths) to the program that
  // is. A socket left behind by a program that ended without removing it is taken over. Blocks
  // for at most about `patience`; needs no event loop (the second start ends before it has one).
  StartRole Claim(const std::filesystem::path& socket, const std::vector<std::string>& files,
                  std::chrono::milliseconds patience);

  void SetReceiver(Receiver receiver) override;

 private:
  bool HandOver(const std::filesystem::path& socket, const std::string& message,
                std::chrono::milliseconds wait);
  void Accept();
  void Read(QLocalSocket* client, QByteArray& bytes);
  void Deliver(const std::vector<std::string>& files);

  InstanceLock lock_;
  QLocalServer* server_ = nullptr;  // child object, while this is the first start
  Receiver receiver_;
  std::vector<std::vector<std::string>> waiting_;  // taken before a receiver was set
};

}  // namespace orv
