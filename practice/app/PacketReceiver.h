#pragma once
// Receives the frames that libpacket.so sends to this process's packet socket.
#include "world/World.h"

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <string>

namespace vandrel::practice {

class PacketReceiver : public QObject {
  Q_OBJECT
public:
  explicit PacketReceiver(World& world, QObject* parent = nullptr);
  ~PacketReceiver() override;
  bool bind(const std::string& path, std::string& error);

signals:
  void received();

private:
  void drain();

  World& world_;
  int socket_ = -1;
  std::string path_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace vandrel::practice
