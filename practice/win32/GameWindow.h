#pragma once
// The practice client's window under Windows, drawn with GDI: the 15 x 11 game view and a side
// panel with the player's values, equipment and open containers. Keys and right clicks go to
// the world.
#include "app/GameViewLayout.h"
#include "world/World.h"

#include <windows.h>

#include <functional>

namespace vandrel::practice {

class GameWindow {
public:
  static constexpr int Width = 800; // client area, as the Linux window
  static constexpr int Height = 600;

  // `changed` runs after every key or click the world took, so the memory can follow.
  GameWindow(World& world, std::function<void()> changed);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  bool create(std::string& error);
  void show();
  void destroy();
  bool open() const { return window_ != nullptr; }
  HWND handle() const { return window_; }
  void repaint();
  GameViewLayout layout() const;

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void key(WPARAM virtualKey, LPARAM flags, bool down);
  void rightButton(LPARAM point, bool down);
  void paint(HDC target);

  World& world_;
  std::function<void()> changed_;
  HWND window_ = nullptr;
  bool controlDown_ = false; // the bot's key messages never reach the keyboard state
};

} // namespace vandrel::practice
