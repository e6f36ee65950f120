/*
 * Allocates, copies and frees the strings and blocks of a script under one memory bound. An
 * allocation is charged first, then made, then linked into the list of live objects. destroy takes
 * an object off that list when its last reference goes, and freeAll clears whatever is still on
 * it. Charges and refunds are computed from an object's capacity, not its length, so spare room
 * counts as used memory.
 */
#include "script/Heap.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace vandrel::script {

namespace {
constexpr std::size_t kMaxString = Heap::kMaxStringBytes;

std::size_t stringBytes(std::size_t capacity) {
  // The extra byte holds the terminating zero, which capacity does not include.
  return sizeof(StrObj) + capacity + 1;
}
} // namespace

// Compares by subtraction, since used_ + bytes could wrap. Nothing has changed when it throws.
// Otherwise the meter drops too: 400 bytes cost 20 + 400 / 4 = 120 units. The meter is only
// lowered here; an exhausted budget does not stop the call.
void Heap::charge(std::size_t bytes) {
  if (bytes > limit_ || used_ > limit_ - bytes) throw OutOfScriptMemory{};
  used_ += bytes;
  addWork(kWorkPerAllocation);
  addWorkForBytes(bytes);
}

void Heap::link(Obj* o) {
  o->prev = nullptr;
  o->next = head_;
  if (head_) head_->prev = o;
  head_ = o;
}

// Leaves the object's own prev and next untouched, so it must not be unlinked twice without a link
// in between.
void Heap::unlink(Obj* o) {
  if (o->prev)
    o->prev->next = o->next;
  else
    head_ = o->next;
  if (o->next) o->next->prev = o->prev;
}

// The bytes before the terminator are left unset for the caller to fill. The new string carries
// one reference, which belongs to the caller.
StrObj* Heap::newString(std::size_t length, std::size_t capacity) {
  if (capacity < length) capacity = length;
  if (capacity > kMaxString) throw OutOfScriptMemory{};
  charge(stringBytes(capacity));
  void* mem = std::malloc(stringBytes(capacity));
  if (!mem) {
    used_ -= stringBytes(capacity);
    throw OutOfScriptMemory{};
  }
  // The object is built in malloc memory because reserve later passes it to realloc.
  auto* s = new (mem) StrObj;
  s->kind = ObjKind::String;
  s->length = static_cast<std::uint32_t>(length);
  s->capacity = static_cast<std::uint32_t>(capacity);
  s->data()[length] = 0;
  link(s);
  return s;
}

StrObj* Heap::newString(std::string_view text) {
  // The empty string is represented by a null pointer, so callers have to expect null.
  if (text.empty()) return nullptr;
  StrObj* s = newString(text.size());
  std::memcpy(s->data(), text.data(), text.size());
  return s;
}

// s must not be null. The object may move, so the caller has to store the returned pointer in
// place of the old one; if this throws, the old one is still valid.
StrObj* Heap::reserve(StrObj* s, std::size_t capacity) {
  if (capacity <= s->capacity) return s;
  if (capacity > kMaxString) throw OutOfScriptMemory{};
  // Doubling keeps repeated appends cheap: with capacity 10, a request for 11 gives 20, while a
  // request for 50 gives exactly 50.
  std::size_t grown = std::size_t(s->capacity) * 2;
  if (grown > capacity && grown <= kMaxString) capacity = grown;
  charge(capacity - s->capacity);
  // Taken off the list before realloc, because its neighbours point at an address that may no
  // longer exist afterwards.
  unlink(s);
  void* mem = std::realloc(s, stringBytes(capacity));
  if (!mem) {
    link(s);
    used_ -= capacity - s->capacity;
    throw OutOfScriptMemory{};
  }
  auto* grownStr = static_cast<StrObj*>(mem);
  grownStr->capacity = static_cast<std::uint32_t>(capacity);
  link(grownStr);
  return grownStr;
}

StrObj* Heap::unique(Slot& slot) {
  auto* s = static_cast<StrObj*>(slot.p);
  if (!s || s->refs == 1) return s;
  // Copied before the old reference is given up, so running out of memory leaves the slot as it
  // was. The release cannot destroy s, which has other holders at this point.
  StrObj* copy = newString(s->length);
  std::memcpy(copy->data(), s->data(), s->length);
  release(s);
  slot.p = copy;
  return copy;
}

namespace {
Block* allocBlock(std::size_t slotCount) {
  void* mem = std::malloc(sizeof(Block));
  if (!mem) throw OutOfScriptMemory{};
  auto* b = new (mem) Block;
  b->kind = ObjKind::Block;
  if (slotCount) {
    // Zeroed cells matter to the callers: until a nested value is stored its cell is null, which
    // release and destroy skip.
    b->cells = static_cast<Slot*>(std::calloc(slotCount, sizeof(Slot)));
    if (!b->cells) {
      std::free(b);
      throw OutOfScriptMemory{};
    }
  }
  b->capacity = static_cast<std::uint32_t>(slotCount);
  return b;
}
} // namespace

// Recurses through nested static arrays and records, so an array of 3 records yields four blocks,
// plus any blocks nested inside the records.
Block* Heap::newValue(const TypeInfo* type) {
  std::size_t n = type->isRecord ? type->fieldCount : type->staticCount;
  charge(sizeof(Block) + n * sizeof(Slot));
  Block* b = allocBlock(n);
  b->count = static_cast<std::uint32_t>(n);
  b->lo = type->isRecord ? 0 : type->lo;
  b->type = type;
  link(b);
  // Built after linking, so a failure part-way leaves nothing unreachable by the sweep.
  for (std::uint32_t k = 0; k < n; ++k)
    if (type->kindOf(k) == SlotKind::Value) b->cells[k].p = newValue(type->typeOf(k));
  return b;
}

Block* Heap::newDynArray(const TypeInfo* type, std::size_t count) {
  if (count > kMaxArrayElements) throw OutOfScriptMemory{};
  charge(sizeof(Block) + count * sizeof(Slot));
  Block* b = allocBlock(count);
  b->count = static_cast<std::uint32_t>(count);
  b->type = type;
  link(b);
  if (type->elemKind == SlotKind::Value)
    for (std::size_t k = 0; k < count; ++k)
      b->cells[k].p = newValue(type->elemType);
  return b;
}

void Heap::resize(Block* b, std::size_t count) {
  if (count > kMaxArrayElements) throw OutOfScriptMemory{};
  const TypeInfo* type = b->type;
  addWorkForBytes((count > b->count ? count - b->count : b->count - count) * sizeof(Slot));
  // Shrinking releases the dropped cells but keeps the capacity, so growing again up to it needs
  // no allocation for the cells.
  if (count < b->count) {
    for (std::size_t k = count; k < b->count; ++k)
      releaseSlot(type->elemKind, b->cells[k]);
    b->count = static_cast<std::uint32_t>(count);
    return;
  }
  if (count > b->capacity) {
    // Grows by half to limit reallocations: capacity 8 with a count of 9 gives 12. When that would
    // pass the element bound, the exact count is used.
    std::size_t cap = std::max<std::size_t>(count, std::size_t(b->capacity) + b->capacity / 2);
    if (cap > kMaxArrayElements) cap = count;
    charge((cap - b->capacity) * sizeof(Slot));
    void* mem = std::realloc(b->cells, cap * sizeof(Slot));
    if (!mem) {
      used_ -= (cap - b->capacity) * sizeof(Slot);
      throw OutOfScriptMemory{};
    }
    b->cells = static_cast<Slot*>(mem);
    b->capacity = static_cast<std::uint32_t>(cap);
  }
  std::size_t old = b->count;
  // Cleared by hand because realloc does not zero new memory and plain cells dropped by an earlier
  // shrink still hold their old values.
  for (std::size_t k = old; k < count; ++k)
    b->cells[k].i = 0;
  // Raised before the nested values are built, so if one of them fails, the finished ones are
  // already covered by the count and the rest are null.
  b->count = static_cast<std::uint32_t>(count);
  if (type->elemKind == SlotKind::Value)
    for (std::size_t k = old; k < count; ++k)
      b->cells[k].p = newValue(type->elemType);
}

// dst has to be empty on entry, since a shared cell already in it would be overwritten without
// being released.
void Heap::copyElements(Block* dst, const Block* src, std::size_t count) {
  count = std::min<std::size_t>(count, src->count);
  const TypeInfo* t = dst->type;
  // Plain cells first, so a failure while copying values leaves only valid cells behind.
  resize(dst, count);
  for (std::size_t k = 0; k < count; ++k) {
    Slot v = src->cells[k];
    if (t->elemKind == SlotKind::Shared) {
      retain(v.p);
    } else if (t->elemKind == SlotKind::Value) {
      Block* c = cloneValue(static_cast<Block*>(v.p));
      // resize put an empty value in this cell. It is released only once the clone exists, so a
      // failed clone leaves the cell valid.
      release(dst->cells[k].p);
      v.p = c;
    }
    dst->cells[k] = v;
  }
}

// Nested values are copied in depth, while strings and dynamic arrays are shared and gain a
// reference.
Block* Heap::cloneValue(Block* src) {
  const TypeInfo* type = src->type;
  charge(sizeof(Block) + src->count * sizeof(Slot));
  Block* b = allocBlock(src->count);
  b->count = src->count;
  b->lo = src->lo;
  b->type = type;
  link(b);
  for (std::uint32_t k = 0; k < src->count; ++k) {
    SlotKind kind = type->kindOf(k);
    if (kind == SlotKind::Value) {
      b->cells[k].p = cloneValue(static_cast<Block*>(src->cells[k].p));
    } else {
      b->cells[k] = src->cells[k];
      if (kind == SlotKind::Shared) retain(b->cells[k].p);
    }
  }
  return b;
}

void Heap::releaseSlot(SlotKind kind, Slot& s) {
  if (kind != SlotKind::Plain) {
    release(s.p);
    s.p = nullptr;
  }
}

void Heap::destroy(Obj* first) {
  // Iterative, so a long chain of nested arrays cannot exhaust the machine stack.
  std::vector<Obj*> work{first};
  while (!work.empty()) {
    Obj* o = work.back();
    work.pop_back();
    unlink(o);
    if (o->kind == ObjKind::String) {
      auto* s = static_cast<StrObj*>(o);
      used_ -= stringBytes(s->capacity);
      s->~StrObj();
      std::free(s);
      continue;
    }
    auto* b = static_cast<Block*>(o);
    const TypeInfo* type = b->type;
    for (std::uint32_t k = 0; k < b->count; ++k) {
      Obj* child = b->cells[k].p;
      // A child is queued only when its last reference goes, so one held by two cells of this
      // block is queued once, at the second.
      if (type->kindOf(k) != SlotKind::Plain && child && --child->refs == 0) work.push_back(child);
    }
    used_ -= sizeof(Block) + std::size_t(b->capacity) * sizeof(Slot);
    std::free(b->cells);
    b->~Block();
    std::free(b);
  }
}

// Ignores reference counts and does not follow cells, since nested objects are on the list
// themselves. Pointers still held elsewhere are dangling afterwards.
void Heap::freeAll() {
  while (head_) {
    Obj* o = head_;
    unlink(o);
    if (o->kind == ObjKind::String) {
      std::free(o);
    } else {
      auto* b = static_cast<Block*>(o);
      std::free(b->cells);
      std::free(b);
    }
  }
  used_ = 0;
}

} // namespace vandrel::script
