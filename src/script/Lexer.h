#pragma once
// Splits script text into tokens. Identifiers and keywords are case-insensitive.
#include <cstdint>
#include <string>
#include <string_view>

namespace vandrel::script {

enum class Tok : std::uint8_t {
  End,
  Ident,
  IntLit,
  RealLit,
  StrLit, // also character codes (#13) and their concatenations
  // punctuation
  Plus,
  Minus,
  Star,
  Slash,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Assign,
  Colon,
  Semi,
  Comma,
  Dot,
  DotDot,
  LParen,
  RParen,
  LBrack,
  RBrack,
  Caret,
  At,
  // keywords
  KwAnd,
  KwArray,
  KwBegin,
  KwCase,
  KwConst,
  KwDiv,
  KwDo,
  KwDownto,
  KwElse,
  KwEnd,
  KwExcept,
  KwExit,
  KwFinally,
  KwFor,
  KwForward,
  KwFunction,
  KwIf,
  KwIn,
  KwMod,
  KwNot,
  KwOf,
  KwOr,
  KwProcedure,
  KwProgram,
  KwRaise,
  KwRecord,
  KwRepeat,
  KwSet,
  KwShl,
  KwShr,
  KwThen,
  KwTo,
  KwTry,
  KwType,
  KwUntil,
  KwVar,
  KwWhile,
  KwXor,
  KwBreak,
  KwContinue,
  KwNil,
  KwUses,
  KwWith,
  KwString,
  KwPacked,
};

const char* tokenText(Tok t);

struct SourcePos {
  std::uint32_t line = 1;
  std::uint32_t col = 1;
  std::uint32_t pos = 0; // character offset from the start of the text
};

struct Token {
  Tok kind = Tok::End;
  SourcePos where;
  std::string_view text; // as written
  std::int64_t intValue = 0;
  double realValue = 0;
  std::string strValue; // decoded string literal
};

struct LexError {
  SourcePos where;
  std::string message;
};

class Lexer {
public:
  explicit Lexer(std::string_view source) : src_(source) {}
  // Reads the next token; throws LexError on a malformed one.
  void next(Token& out);
  SourcePos here() const {
    return {line_, static_cast<std::uint32_t>(i_ - lineStart_ + 1), static_cast<std::uint32_t>(i_)};
  }

private:
  void skipSpaceAndComments();
  void readNumber(Token& out);
  void readString(Token& out);
  std::string_view src_;
  std::size_t i_ = 0;
  std::uint32_t line_ = 1;
  std::size_t lineStart_ = 0;
};

bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace vandrel::script
