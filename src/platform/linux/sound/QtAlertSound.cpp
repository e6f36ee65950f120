#include "platform/linux/sound/QtAlertSound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace vandrel {

QtAlertSound::QtAlertSound()
    : file_(std::make_unique<QSoundEffect>()), default_(std::make_unique<QSoundEffect>()) {
  default_->setSource(QUrl(QString::fromLatin1(DefaultSoundUrl)));
  // The player reads the file in the background; a file that turns out unplayable is only
  // known then, and the default sound takes its place.
  QObject::connect(file_.get(), &QSoundEffect::statusChanged, file_.get(), [this] {
    if (file_->status() == QSoundEffect::Error && fileWanted_) {
      fileWanted_ = false;
      playDefault();
    }
  });
}

QtAlertSound::~QtAlertSound() = default;

bool QtAlertSound::looksLikeWave(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = file.read(12);
  return header.size() == 12 && header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
}

void QtAlertSound::stopAll() {
  fileWanted_ = false;
  file_->stop();
  default_->stop();
}

void QtAlertSound::playDefault() {
  default_->stop();
  default_->play();
  lastChoice_ = Choice::Default;
}

void QtAlertSound::playAsync(const std::string& fileName) {
  stopAll(); // one sound at a time, a new call starts from the beginning
  const QString path = QDir::current().absoluteFilePath(QString::fromLocal8Bit(fileName));
  const QFileInfo info(path);
  if (fileName.empty() || !info.isFile() || !looksLikeWave(path)) {
    playDefault();
    return;
  }
  // A file replaced since it was loaded is loaded again.
  if (path != loadedPath_ || info.lastModified() != loadedModified_) {
    file_->setSource(QUrl());
    file_->setSource(QUrl::fromLocalFile(path));
    loadedPath_ = path;
    loadedModified_ = info.lastModified();
  }
  if (file_->status() == QSoundEffect::Error) {
    playDefault();
    return;
  }
  fileWanted_ = true;
  file_->play(); // plays once loaded when the load is still under way
  lastChoice_ = Choice::File;
}

std::unique_ptr<Sound> makeQtAlertSound() {
  return std::make_unique<QtAlertSound>();
}

} // namespace vandrel
