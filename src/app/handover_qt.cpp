#include "app/handover_qt.h"

// Handing a file over a local socket: claiming the socket as the first start, sending the file
// from a later one, and delivering what arrives.

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <memory>
#include <thread>

namespace orv {

namespace {

// How long the running program waits for a message once a start has connected.
constexpr int kMessageWaitMs = 5000;
constexpr auto kRetryPause = std::chrono::milliseconds(50);

}  // namespace

QtHandover::QtHandover(QObject* parent) : QObject(parent) {}

QtHandover::~QtHandover() {
  // The socket goes before the lock, so that a start now finds either both or neither.
  if (server_ != nullptr) server_->close();
}

StartRole QtHandover::Claim(const std::filesystem::path& socket,
                            const std::vector<std::string>& files,
                            std::chrono::milliseconds patience) {
  const std::optional<std::string> message = EncodeHandover(files);
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (lock_.TryTake(HandoverLockPath(socket))) {
      // Whatever socket lies there now was left by a program that ended: nobody else can
      // listen without the lock.
      auto* server = new QLocalServer(this);
      server->setSocketOptions(QLocalServer::UserAccessOption);
      QLocalServer::removeServer(QString::fromStdString(socket.string()));
      if (!server->listen(QString::fromStdString(socket.string()))) {
        delete server;
        return StartRole::Alone;
      }
      server_ = server;
      connect(server_, &QLocalServer::newConnection, this, &QtHandover::Accept);
      return StartRole::First;
    }
    // The lock file cannot even be made: there is no shared place to meet in.
    if (!std::filesystem::exists(HandoverLockPath(socket))) return StartRole::Alone;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    if (!message) return StartRole::Unsendable;
    if (left.count() <= 0) return StartRole::NoAnswer;
    if (HandOver(socket, *message, left)) return StartRole::HandedOver;
    // The first start may not listen yet, or has just ended and left the lock.
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool QtHandover::HandOver(const std::filesystem::path& socket, const std::string& message,
                          std::chrono::milliseconds wait) {
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(socket.string()));
  const int waitMs = static_cast<int>(wait.count());
  if (!client.waitForConnected(waitMs)) return false;
  client.write(message.data(), static_cast<qint64>(message.size()));
  if (!client.waitForBytesWritten(waitMs)) return false;
  while (client.bytesAvailable() < 1)
    if (!client.waitForReadyRead(waitMs)) return false;
  char answer = 0;
  return client.read(&answer, 1) == 1 && answer == kHandoverTaken;
}

void QtHandover::Accept() {
  while (QLocalSocket* client = server_->nextPendingConnection()) {
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    auto received = std::make_shared<QByteArray>();
    connect(client, &QLocalSocket::readyRead, this,
            [this, client, received] { Read(client, *received); });
    // A start that connects and says nothing is let go.
    QTimer::singleShot(kMessageWaitMs, client, [client] { client->abort(); });
  }
}

void QtHandover::Read(QLocalSocket* client, QByteArray& bytes) {
  // One byte past the longest message is enough to refuse it.
  const qint64 room = static_cast<qint64>(kMaxHandoverBytes) + 1 - bytes.size();
  bytes += client->read(room);
  const HandoverRead read = DecodeHandover(std::span(
      reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
  if (read.status == HandoverRead::Status::Partial) return;
  if (read.status == HandoverRead::Status::Bad) {
    client->abort();
    return;
  }
  client->write(&kHandoverTaken, 1);
  client->flush();
  client->disconnectFromServer();
  // Opened from the event loop: opening may ask questions, and this connection is done by then.
  QTimer::singleShot(0, this, [this, files = read.files] { Deliver(files); });
}

void QtHandover::Deliver(const std::vector<std::string>& files) {
  if (receiver_)
    receiver_(files);
  else
    waiting_.push_back(files);
}

void QtHandover::SetReceiver(Receiver receiver) {
  receiver_ = std::move(receiver);
  if (!receiver_) return;
  std::vector<std::vector<std::string>> waiting;
  waiting.swap(waiting_);
  for (const auto& files : waiting)
    receiver_(files);
}

}  // namespace orv
