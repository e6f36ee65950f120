#pragma once
// The alarm sound through Qt Multimedia: a wave file from the working folder, played
// asynchronously and restarted when it still plays; the shipped default sound when the file
// is missing or cannot be played. Lives on the thread of the Qt event loop.
#include "platform/Platform.h"

#include <QDateTime>
#include <QString>
#include <memory>

class QSoundEffect;

namespace vandrel {

class QtAlertSound : public Sound {
public:
  QtAlertSound();
  ~QtAlertSound() override;

  void playAsync(const std::string& fileName) override;

  enum class Choice { None, File, Default };
  // What the latest call played: the file, or the default sound in its place.
  Choice lastChoice() const { return lastChoice_; }

  // A RIFF/WAVE header, the least a file needs to be worth handing to the player.
  static bool looksLikeWave(const QString& path);
  static constexpr const char* DefaultSoundUrl = "qrc:/vandrel/default-alert.wav";

private:
  void playDefault();
  void stopAll();

  std::unique_ptr<QSoundEffect> file_;
  std::unique_ptr<QSoundEffect> default_;
  QString loadedPath_;
  QDateTime loadedModified_;
  bool fileWanted_ = false; // the file should be sounding; a late load error falls back
  Choice lastChoice_ = Choice::None;
};

std::unique_ptr<Sound> makeQtAlertSound();

} // namespace vandrel
