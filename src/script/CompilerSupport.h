/*
 * Gives the compiler's files the built-in type table, the text of a type mismatch, and the range
 * test and wrap-around arithmetic for ordinal values.
 */
#pragma once
// Small helpers the compiler's files share.
#include "script/Compiler.h"

#include <string>

namespace vandrel::script::compiler {

inline const TypeTable& T() {
  return builtinTypes();
}

inline std::string incompatible(const Type* to, const Type* from) {
  return "Incompatible types: '" + typeName(to) + "' and '" + typeName(from) + "'";
}

inline bool fitsI16(std::int64_t v) {
  return v >= INT16_MIN && v <= INT16_MAX;
}

// Passing through unsigned drops the high bits before the low 32 are read as signed: 2147483648
// becomes -2147483648.
inline std::int64_t wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

inline std::int64_t truncateTo(OrdWidth w, std::int64_t v) {
  switch (w) {
  case OrdWidth::Int32:
    return wrap32(v);
  case OrdWidth::UInt32:
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(v));
  case OrdWidth::Int16:
    return static_cast<std::int16_t>(v);
  case OrdWidth::UInt16:
    return static_cast<std::uint16_t>(v);
  case OrdWidth::Int8:
    return static_cast<std::int8_t>(v);
  case OrdWidth::UInt8:
    return static_cast<std::uint8_t>(v);
  // Bool is the one width here that tests instead of cutting bits off, so 256 gives 1, not 0.
  case OrdWidth::Bool:
    return v != 0;
  default:
    return v;
  }
}

} // namespace vandrel::script::compiler
