#pragma once
// The practice client's window: the 15 x 11 game view and a side panel with the player's
// values, equipment and open containers. Keys and right clicks go to the world.
#include "GameViewLayout.h"
#include "world/World.h"

#include <QWidget>

namespace vandrel::practice {

class PracticeWindow : public QWidget {
  Q_OBJECT
public:
  explicit PracticeWindow(World& world, QWidget* parent = nullptr);
  GameViewLayout layout() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void keyEvent(QKeyEvent* event, bool down);
  void mouseEvent(QMouseEvent* event, bool down);
  void paintView(class QPainter& painter, const GameViewLayout& layout);
  void paintPanel(class QPainter& painter, int left);

  World& world_;
};

} // namespace vandrel::practice
