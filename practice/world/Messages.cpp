/*
 * Decodes binary frames into typed messages and renders them as JSON. DecodeFrame() checks the
 * header and gives the body to DecodeBody(), which pulls fields in order through a Reader that
 * moves forward and throws when the bytes run out. DecodeFrame() turns that throw into a
 * MalformedMessage, so a bad frame yields a result instead of an exception. FrameJson() makes an
 * object from whichever message came out and adds the frame's bytes as hex text.
 */
#include "Messages.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace vandrel::practice {

using nlohmann::json;

namespace {

class Reader {
public:
  // Keeps a view, not a copy, so the bytes must outlive the reader.
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint32_t u8() { return take(1); }
  std::uint32_t u16() { return take(2); }
  std::uint32_t u32() { return take(4); }
  int number8() { return static_cast<int>(u8()); }
  // Reads five bytes whatever the kind, so the fields after it stay aligned. An x of 0xFFFF means
  // the place is not on the map: y 0x42 with z 3 is container 2, slot 3, while y 5 is equipment
  // slot 5 and z goes unused.
  ItemPlace place() {
    const std::uint32_t x = u16(), y = u16(), z = u8();
    ItemPlace place;
    if (x != 0xFFFF) {
      place.map = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(z)};
    } else if ((y & 0x40) != 0) {
      place.kind = ItemPlace::InContainer;
      place.container = static_cast<int>(y - 0x40);
      place.slot = static_cast<int>(z);
    } else {
      place.kind = ItemPlace::InSlot;
      place.equipment = static_cast<int>(y);
    }
    return place;
  }
  std::string text(std::size_t length) {
    if (at_ + length > bytes_.size()) throw std::out_of_range("message ends early");
    std::string value(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return value;
  }

private:
  // Reads little-endian: the bytes 34 12 give 0x1234. The length is checked before anything is
  // read, so a throw leaves the position where it was.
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

// The order of the reads is the wire format, so these statements must not be rearranged. Bytes
// left over after the last field are ignored, and an opcode without a case reads nothing.
Message DecodeBody(std::uint8_t opcode, Reader& body) {
  switch (opcode) {
  case Opcodes::Attack:
    return AttackMessage{body.u32()};
  case Opcodes::Use: {
    UseMessage use;
    use.from = body.place();
    use.item = body.u16();
    use.stack = body.number8();
    use.index = body.number8();
    return use;
  }
  case Opcodes::UseWith: {
    UseWithMessage use;
    use.from = body.place();
    use.item = body.u16();
    use.stack = body.number8();
    use.to = body.place();
    use.target = body.u16();
    use.targetStack = body.number8();
    return use;
  }
  case Opcodes::Move: {
    MoveMessage move;
    move.from = body.place();
    move.item = body.u16();
    move.stack = body.number8();
    move.to = body.place();
    move.count = body.number8();
    return move;
  }
  case Opcodes::Stop:
    return StopMessage{};
  case Opcodes::Logout:
    return LogoutMessage{};
  case Opcodes::Say: {
    SayMessage say;
    say.type = body.number8();
    // The text's own length comes first; if it claims more than the body holds, text() throws.
    const std::uint32_t size = body.u16();
    say.text = body.text(size);
    return say;
  }
  default:
    return UnknownMessage{};
  }
}

json PlaceJson(const ItemPlace& place) {
  switch (place.kind) {
  case ItemPlace::InContainer:
    return {{"container", place.container}, {"slot", place.slot}};
  case ItemPlace::InSlot:
    return {{"equipment", place.equipment}};
  case ItemPlace::OnMap:
    break;
  }
  return {{"x", place.map.x}, {"y", place.map.y}, {"z", place.map.z}};
}

// Joins the lambdas' call operators into one object for std::visit. A message type added to the
// variant without a lambda here fails to compile.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

} // namespace

std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Room for two digits, the space and the terminating zero.
  char digits[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof(digits), "%02X ", byte);
    text += digits;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

Frame DecodeFrame(std::span<const std::uint8_t> bytes) {
  Frame frame{UnknownMessage{}, std::nullopt, HexText(bytes)};
  if (bytes.size() < 3) {
    frame.message = MalformedMessage{"frame shorter than 3 bytes"};
    return frame;
  }
  // The length counts the opcode and body but not its own two bytes. With 05 00, an opcode and
  // four more bytes, length is 5, the frame needs 7 bytes and the body is the last 4.
  const std::size_t length = bytes[0] | (static_cast<std::size_t>(bytes[1]) << 8);
  frame.opcode = bytes[2];
  // Zero has to be refused here, because length - 1 below would wrap around. Bytes beyond the
  // stated length are tolerated: they show in the raw text but are not decoded.
  if (length == 0 || length + 2 > bytes.size()) {
    frame.message =
        MalformedMessage{"length " + std::to_string(length) + " does not fit the frame"};
    return frame;
  }
  Reader body(bytes.subspan(3, length - 1));
  try {
    frame.message = DecodeBody(*frame.opcode, body);
  } catch (const std::out_of_range& error) {
    // Reached when the header fits but the fields do not, such as an attack whose body has 2 bytes
    // instead of 4. The opcode stays set.
    frame.message = MalformedMessage{error.what()};
  }
  return frame;
}

json FrameJson(const Frame& frame) {
  json message = std::visit(
      Overloaded{[](const AttackMessage& m) -> json {
                   return {{"name", "attack"}, {"id", m.id}};
                 },
                 [](const UseMessage& m) -> json {
                   return {{"name", "use"},
                           {"from", PlaceJson(m.from)},
                           {"item", m.item},
                           {"stack", m.stack},
                           {"index", m.index}};
                 },
                 [](const UseWithMessage& m) -> json {
                   return {{"name", "use_with"},
                           {"from", PlaceJson(m.from)},
                           {"item", m.item},
                           {"stack", m.stack},
                           {"to", PlaceJson(m.to)},
                           {"target", m.target},
                           {"target_stack", m.targetStack}};
                 },
                 [](const MoveMessage& m) -> json {
                   return {{"name", "move"},   {"from", PlaceJson(m.from)}, {"item", m.item},
                           {"stack", m.stack}, {"to", PlaceJson(m.to)},     {"count", m.count}};
                 },
                 [](const StopMessage&) -> json {
                   return {{"name", "stop"}};
                 },
                 [](const LogoutMessage&) -> json {
                   return {{"name", "logout"}};
                 },
                 [](const SayMessage& m) -> json {
                   return {{"name", "say"}, {"class", m.type}, {"text", m.text}};
                 },
                 [](const UnknownMessage&) -> json {
                   return {{"name", "unknown"}};
                 },
                 [](const MalformedMessage& m) -> json {
                   return {{"name", "malformed"}, {"error", m.error}};
                 }},
      frame.message);
  message["raw"] = frame.raw;
  // Absent for frames under 3 bytes, which are refused before the opcode is read.
  if (frame.opcode) message["opcode"] = *frame.opcode;
  return message;
}

} // namespace vandrel::practice
