#include "Messages.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace vandrel::practice {

namespace {

class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint32_t u8() { return take(1); }
  std::uint32_t u16() { return take(2); }
  std::uint32_t u32() { return take(4); }
  nlohmann::json position() {
    const std::uint32_t x = u16(), y = u16(), z = u8();
    if (x != 0xFFFF) return {{"x", x}, {"y", y}, {"z", z}};
    if ((y & 0x40) != 0) return {{"container", y - 0x40}, {"slot", z}};
    return {{"equipment", y}};
  }
  std::string text(std::size_t length) {
    if (at_ + length > bytes_.size()) throw std::out_of_range("message ends early");
    std::string value(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return value;
  }

private:
  std::uint32_t take(std::size_t size) {
    if (at_ + size > bytes_.size()) throw std::out_of_range("message ends early");
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
      value |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += size;
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

} // namespace

std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string text;
  char digits[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof(digits), "%02X ", byte);
    text += digits;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

nlohmann::json DecodeFrame(std::span<const std::uint8_t> frame) {
  nlohmann::json message{{"raw", HexText(frame)}};
  if (frame.size() < 3) {
    message["name"] = "malformed";
    message["error"] = "frame shorter than 3 bytes";
    return message;
  }
  const std::size_t length = frame[0] | (static_cast<std::size_t>(frame[1]) << 8);
  const std::uint8_t opcode = frame[2];
  message["opcode"] = opcode;
  if (length == 0 || length + 2 > frame.size()) {
    message["name"] = "malformed";
    message["error"] = "length " + std::to_string(length) + " does not fit the frame";
    return message;
  }
  Reader body(frame.subspan(3, length - 1));
  try {
    switch (opcode) {
    case Opcodes::Attack:
      message["name"] = "attack";
      message["id"] = body.u32();
      break;
    case Opcodes::Use:
      message["name"] = "use";
      message["from"] = body.position();
      message["item"] = body.u16();
      message["stack"] = body.u8();
      message["index"] = body.u8();
      break;
    case Opcodes::UseWith:
      message["name"] = "use_with";
      message["from"] = body.position();
      message["item"] = body.u16();
      message["stack"] = body.u8();
      message["to"] = body.position();
      message["target"] = body.u16();
      message["target_stack"] = body.u8();
      break;
    case Opcodes::Move:
      message["name"] = "move";
      message["from"] = body.position();
      message["item"] = body.u16();
      message["stack"] = body.u8();
      message["to"] = body.position();
      message["count"] = body.u8();
      break;
    case Opcodes::Stop:
      message["name"] = "stop";
      break;
    case Opcodes::Logout:
      message["name"] = "logout";
      break;
    case Opcodes::Say: {
      message["name"] = "say";
      message["class"] = body.u8();
      const std::uint32_t size = body.u16();
      message["text"] = body.text(size);
      break;
    }
    default:
      message["name"] = "unknown";
    }
  } catch (const std::out_of_range& error) {
    message = {{"raw", message["raw"]},
               {"opcode", opcode},
               {"name", "malformed"},
               {"error", error.what()}};
  }
  return message;
}

} // namespace vandrel::practice
