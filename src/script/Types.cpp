/*
 * Builds the predefined types of a script and answers two questions about any type: how to name it
 * in a message and whether two types are the same. The constructor makes one object per distinct
 * built-in type and then maps the script names onto them. Types written in a script may be
 * separate objects with equal structure, so sameType compares contents when the pointers differ.
 */
#include "script/Types.h"

namespace vandrel::script {

Type* TypeTable::ordinal(const char* name, OrdFamily family, OrdWidth width, std::int64_t lo,
                         std::int64_t hi) {
  Type* t = make();
  t->kind = TypeKind::Ordinal;
  t->name = name;
  t->family = family;
  t->width = width;
  t->lo = lo;
  t->hi = hi;
  return t;
}

TypeTable::TypeTable() {
  integer = ordinal("Integer", OrdFamily::Integer, OrdWidth::Int32, INT32_MIN, INT32_MAX);
  cardinal = ordinal("Cardinal", OrdFamily::Integer, OrdWidth::UInt32, 0, UINT32_MAX);
  int64 = ordinal("Int64", OrdFamily::Integer, OrdWidth::Int64, INT64_MIN, INT64_MAX);
  byte = ordinal("Byte", OrdFamily::Integer, OrdWidth::UInt8, 0, 255);
  word = ordinal("Word", OrdFamily::Integer, OrdWidth::UInt16, 0, 65535);
  shortint = ordinal("ShortInt", OrdFamily::Integer, OrdWidth::Int8, -128, 127);
  smallint = ordinal("SmallInt", OrdFamily::Integer, OrdWidth::Int16, -32768, 32767);
  boolean = ordinal("Boolean", OrdFamily::Boolean, OrdWidth::Bool, 0, 1);
  character = ordinal("Char", OrdFamily::Char, OrdWidth::UInt8, 0, 255);
  Type* r = make();
  r->kind = TypeKind::Real;
  r->name = "Double";
  real = r;
  Type* s = make();
  s->kind = TypeKind::String;
  s->name = "String";
  string = s;
  Type* v = make();
  v->kind = TypeKind::Void;
  v->name = "untyped";
  voidType = v;
  // Open array of Byte; since it has a name, typeName returns that without looking at the element.
  Type* ba = make();
  ba->kind = TypeKind::DynArray;
  ba->open = true;
  ba->elem = byte;
  ba->name = "array of Byte";
  byteArray = ba;
  Type* al = make();
  al->kind = TypeKind::ArrayLiteral;
  al->name = "array constructor";
  arrayLiteral = al;
  // Aliases point to one shared object, so LongInt and Integer match by pointer, and Single,
  // Extended and Currency are all the same real type as Double.
  predefined = {{"Integer", integer},    {"LongInt", integer},  {"Cardinal", cardinal},
                {"LongWord", cardinal},  {"DWord", cardinal},   {"Int64", int64},
                {"Byte", byte},          {"Word", word},        {"ShortInt", shortint},
                {"SmallInt", smallint},  {"Boolean", boolean},  {"Char", character},
                {"AnsiChar", character}, {"Double", real},      {"Extended", real},
                {"Single", real},        {"Real", real},        {"Currency", real},
                {"String", string},      {"AnsiString", string}};
}

// A type's own name wins; an unnamed one is spelled out recursively, such as "array[0..3] of
// Integer" or, for a subrange, "1..10". Null reads as "untyped".
std::string typeName(const Type* t) {
  if (!t) return "untyped";
  if (!t->name.empty()) return t->name;
  switch (t->kind) {
  case TypeKind::StaticArray:
    return "array[" + std::to_string(t->arrLo) + ".." + std::to_string(t->arrHi) + "] of " +
           typeName(t->elem);
  case TypeKind::DynArray:
    return "array of " + typeName(t->elem);
  case TypeKind::Set:
    return "set of " + typeName(t->elem);
  case TypeKind::Record:
    return "record";
  case TypeKind::Ordinal:
    return std::to_string(t->lo) + ".." + std::to_string(t->hi);
  default:
    return "untyped";
  }
}

// Null is accepted only when both are null, since the kinds are read right after the pointer test.
bool sameType(const Type* a, const Type* b) {
  if (a == b) return true;
  if (a->kind != b->kind) return false;
  switch (a->kind) {
  // Byte and Char agree in width and range (0..255) and differ only in family; enumBase keeps
  // apart enumerations of equal size.
  case TypeKind::Ordinal:
    return a->family == b->family && a->width == b->width && a->lo == b->lo && a->hi == b->hi &&
           a->enumBase == b->enumBase;
  case TypeKind::Real:
  case TypeKind::String:
    return true;
  // The open flag is not compared, so an open array matches a dynamic array with the same element
  // type.
  case TypeKind::DynArray:
    return sameType(a->elem, b->elem);
  case TypeKind::StaticArray:
    // Bounds count, not just length: array[0..3] and array[1..4] differ.
    return a->arrLo == b->arrLo && a->arrHi == b->arrHi && sameType(a->elem, b->elem);
  case TypeKind::Set:
    return sameType(a->elem, b->elem);
  // Records land here, so two of them are the same only when they are one object, however alike
  // their fields.
  default:
    return false;
  }
}

} // namespace vandrel::script
