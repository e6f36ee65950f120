// The alarm sound chooses the wave file from the working folder, or the default sound.
#include "platform/linux/sound/QtAlertSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace vandrel {
namespace {

class AlertSound : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
  }
  void TearDown() override { QDir::setCurrent(previous); }
  QTemporaryDir folder;
  QString previous;
};

TEST_F(AlertSound, TheDefaultSoundShipsWithTheProgram) {
  EXPECT_TRUE(QtAlertSound::looksLikeWave(QStringLiteral(":/vandrel/default-alert.wav")));
}

TEST_F(AlertSound, PlaysTheFileOrTheDefaultInItsPlace) {
  QtAlertSound sound;
  sound.playAsync("alert.wav");
  EXPECT_EQ(sound.lastChoice(), QtAlertSound::Choice::Default) << "missing file";

  QFile garbage(QStringLiteral("alert.wav"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("this is no wave file");
  garbage.close();
  sound.playAsync("alert.wav");
  EXPECT_EQ(sound.lastChoice(), QtAlertSound::Choice::Default) << "unplayable file";

  QFile::remove(QStringLiteral("alert.wav"));
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(":/vandrel/default-alert.wav"), QStringLiteral("alert.wav")));
  sound.playAsync("alert.wav");
  EXPECT_EQ(sound.lastChoice(), QtAlertSound::Choice::File);
  sound.playAsync("alert.wav"); // still playing: starts again, no error
  EXPECT_EQ(sound.lastChoice(), QtAlertSound::Choice::File);
  QCoreApplication::processEvents();
}

} // namespace
} // namespace vandrel

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // With no sound device, Qt Multimedia's audio thread can hang in the teardown after main;
  // the results are in, so end here, as the program itself ends at "X".
  std::fflush(nullptr);
  std::_Exit(result);
}
