#pragma once
// Compile-time types of the script language.
#include "script/Heap.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace vandrel::script {

enum class TypeKind : std::uint8_t {
  Ordinal,
  Real,
  String,
  StaticArray,
  DynArray, // also open array parameters (`open` set)
  Record,
  Set,
  Void,
  ArrayLiteral, // the type of an array constructor before it meets its target
};

// Which family an ordinal belongs to: values of one family mix freely.
enum class OrdFamily : std::uint8_t { Integer, Boolean, Char, Enum };

// How an ordinal is kept in range when stored.
enum class OrdWidth : std::uint8_t { Int64, Int32, UInt32, Int16, UInt16, Int8, UInt8, Bool };

struct Type;

struct Field {
  std::string name;
  const Type* type = nullptr;
};

struct Type {
  TypeKind kind = TypeKind::Void;
  std::string name;
  // ordinals and subranges
  OrdFamily family = OrdFamily::Integer;
  OrdWidth width = OrdWidth::Int32;
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  const Type* enumBase = nullptr; // enums and their subranges: the enum type
  std::vector<std::string> enumNames;
  // arrays and sets
  const Type* elem = nullptr;
  std::int64_t arrLo = 0;
  std::int64_t arrHi = -1;
  bool open = false;
  // records
  std::vector<Field> fields;
  // run-time layout of static arrays, dynamic arrays and records
  const TypeInfo* info = nullptr;
  std::int32_t infoIndex = -1;

  bool isOrdinal() const { return kind == TypeKind::Ordinal; }
  bool isInteger() const { return kind == TypeKind::Ordinal && family == OrdFamily::Integer; }
  bool isBoolean() const { return kind == TypeKind::Ordinal && family == OrdFamily::Boolean; }
  bool isChar() const { return kind == TypeKind::Ordinal && family == OrdFamily::Char; }
  bool isString() const { return kind == TypeKind::String; }
  bool isReal() const { return kind == TypeKind::Real; }
  bool isArray() const { return kind == TypeKind::StaticArray || kind == TypeKind::DynArray; }
  bool fits32() const { return lo >= INT32_MIN && hi <= INT32_MAX; }
  SlotKind slotKind() const {
    switch (kind) {
    case TypeKind::String:
    case TypeKind::DynArray:
    case TypeKind::ArrayLiteral:
      return SlotKind::Shared;
    case TypeKind::StaticArray:
    case TypeKind::Record:
      return SlotKind::Value;
    default:
      return SlotKind::Plain;
    }
  }
  bool managed() const { return slotKind() != SlotKind::Plain; }
};

// The predefined types and a home for every type a script declares.
class TypeTable {
public:
  TypeTable();
  Type* make() { return &types_.emplace_back(); }

  const Type* integer;
  const Type* cardinal;
  const Type* int64;
  const Type* byte;
  const Type* word;
  const Type* shortint;
  const Type* smallint;
  const Type* boolean;
  const Type* character;
  const Type* real;
  const Type* string;
  const Type* voidType;
  const Type* byteArray;    // open array of byte
  const Type* arrayLiteral; // untyped array constructor

  struct Named {
    const char* name;
    const Type* type;
  };
  std::vector<Named> predefined;

private:
  Type* ordinal(const char* name, OrdFamily family, OrdWidth width, std::int64_t lo,
                std::int64_t hi);
  std::deque<Type> types_;
};

std::string typeName(const Type* t);
// Same type for the purpose of `var` parameters and assignment of structured values.
bool sameType(const Type* a, const Type* b);

} // namespace vandrel::script
