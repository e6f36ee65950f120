#pragma once
// Run-time values of the script machine. Every value lives in an 8-byte slot; strings and
// arrays/records are reference-counted heap objects. The heap keeps every live object on a list
// so that whatever a failed run leaves behind is freed when the run ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vandrel::script {

struct Obj;

union Slot {
  std::int64_t i;
  double d;
  Obj* p;
  Slot* ref;
};

// How the cells of an array or record behave when copied or freed.
enum class SlotKind : std::uint8_t {
  Plain,  // ordinals, sets, reals
  Shared, // strings and dynamic arrays: copying shares the object
  Value,  // static arrays and records: copying copies the object
};

struct TypeInfo;

enum class ObjKind : std::uint8_t { String, Block };

struct Obj {
  std::int32_t refs = 1;
  ObjKind kind = ObjKind::String;
  Obj* prev = nullptr;
  Obj* next = nullptr;
};

inline constexpr std::int32_t kImmortal = 1 << 30;

struct StrObj : Obj {
  std::uint32_t length = 0;
  std::uint32_t capacity = 0;
  char* data() { return reinterpret_cast<char*>(this + 1); }
  std::string_view view() { return {data(), length}; }
};

// Static array, dynamic array or record. `lo` is the first index (0 for dynamic arrays and
// records); `type` says how the cells behave.
struct Block : Obj {
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
  std::int64_t lo = 0;
  const TypeInfo* type = nullptr;
  Slot* cells = nullptr;
};

// Layout of a block type, owned by the compiled program.
struct TypeInfo {
  bool isRecord = false;
  // Arrays: one kind and element type for all cells. Records: one per field.
  SlotKind elemKind = SlotKind::Plain;
  const TypeInfo* elemType = nullptr; // for Value elements
  std::uint32_t staticCount = 0;      // static arrays: number of elements
  std::int64_t lo = 0;
  std::uint32_t fieldCount = 0;
  const SlotKind* fieldKinds = nullptr;
  const TypeInfo* const* fieldTypes = nullptr;
  SlotKind kindOf(std::uint32_t index) const { return isRecord ? fieldKinds[index] : elemKind; }
  const TypeInfo* typeOf(std::uint32_t index) const {
    return isRecord ? fieldTypes[index] : elemType;
  }
};

class Heap {
public:
  Heap() = default;
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  ~Heap() { freeAll(); }

  // Lengths are 32-bit fields; far below that, these sizes are beyond any memory limit.
  static constexpr std::size_t kMaxStringBytes = std::size_t(1) << 30;
  static constexpr std::size_t kMaxArrayElements = std::size_t(1) << 28;

  void setLimit(std::size_t bytes) { limit_ = bytes; }
  std::size_t used() const { return used_; }

  // Work done besides instructions comes off the machine's budget (`meter`, in units of about
  // one simple instruction): allocating, clearing and copying charge by size, so a loop of big
  // allocations ends as soon as one of small ones.
  void setMeter(std::int64_t* meter) { meter_ = meter ? meter : &unmetered_; }
  void addWork(std::int64_t units) { *meter_ -= units; }
  void addWorkForBytes(std::size_t bytes) {
    *meter_ -= static_cast<std::int64_t>(bytes / kBytesPerWorkUnit);
  }
  // Measured against simple instructions: touching 4 bytes of memory costs about as much.
  static constexpr std::size_t kBytesPerWorkUnit = 4;
  static constexpr std::int64_t kWorkPerAllocation = 20;

  StrObj* newString(std::size_t length, std::size_t capacity = 0);
  StrObj* newString(std::string_view text);
  // A block of the given static type with its elements built (nested values included).
  Block* newValue(const TypeInfo* type);
  Block* newDynArray(const TypeInfo* type, std::size_t count);
  Block* cloneValue(Block* source);
  // Makes the empty dynamic array `dst` hold copies of the first `count` elements of `src`
  // (all of them by default), each by its element's copy rule.
  void copyElements(Block* dst, const Block* src, std::size_t count = SIZE_MAX);
  // Grows or shrinks a dynamic array in place; new cells are empty values.
  void resize(Block* block, std::size_t count);
  // Ensures room for `capacity` bytes of a string that only this slot refers to.
  StrObj* reserve(StrObj* s, std::size_t capacity);

  void retain(Obj* o) {
    if (o) ++o->refs;
  }
  void release(Obj* o) {
    if (o && --o->refs == 0) destroy(o);
  }
  void releaseSlot(SlotKind kind, Slot& s);
  // Frees every object still alive (end of run).
  void freeAll();

  // Makes the string in `slot` refer to an object used by nobody else, ready to change.
  StrObj* unique(Slot& slot);

private:
  void charge(std::size_t bytes);
  void link(Obj* o);
  void unlink(Obj* o);
  void destroy(Obj* o);

  Obj* head_ = nullptr;
  std::size_t used_ = 0;
  std::int64_t unmetered_ = 0;
  std::int64_t* meter_ = &unmetered_;
  std::size_t limit_ = std::size_t(256) << 20;
};

// Thrown by the heap when the memory bound is reached.
struct OutOfScriptMemory {};

} // namespace vandrel::script
