#pragma once
// Where the game view lies in the window. The bot clicks the player's square at
// ((W - 175) / 2, (H - 145) / 2) of the client area, rounded half to even, with W the outer
// width + 5 and H the outer height - 30; the view is placed so that this point is the middle
// of the player's square and a point 32 px beside it is the middle of the neighbour.
#include <cmath>
#include <optional>
#include <utility>

namespace vandrel::practice {

inline constexpr int SquarePixels = 32;

struct GameViewLayout {
  int centreX = 0; // client-area point the bot clicks for the player's square
  int centreY = 0;

  static int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

  static GameViewLayout FromOuterSize(int outerWidth, int outerHeight) {
    const int w = outerWidth + 5, h = outerHeight - 30;
    return {RoundHalfEven((w - 175) / 2.0), RoundHalfEven((h - 145) / 2.0)};
  }
  // Top-left pixel of the player's square.
  int playerLeft() const { return centreX - SquarePixels / 2; }
  int playerTop() const { return centreY - SquarePixels / 2; }
  // Offset of the square under a client-area point from the player's square.
  std::pair<int, int> squareAt(int x, int y) const {
    const auto cell = [](int offset) {
      return static_cast<int>(std::floor(offset / static_cast<double>(SquarePixels)));
    };
    return {cell(x - playerLeft()), cell(y - playerTop())};
  }
};

} // namespace vandrel::practice
