/*
 * Splits script source into tokens, one for each call of next. A call first steps over blanks and
 * comments, notes the position, then chooses by the first character between a word, a number, a
 * string and an operator. The reading methods share the position i_ and leave it just behind what
 * they consumed. Malformed input throws LexError with the position where the token or comment
 * began, not where the scan stopped.
 */
#include "script/Lexer.h"

#include <cmath>
#include <cstdlib>

namespace vandrel::script {

namespace {

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
bool isIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (lower(c) >= 'a' && lower(c) <= 'f');
}
// Meaningful only for characters that isHex accepts: F is lowered to f, and f - a + 10 gives 15.
int hexValue(char c) {
  return isDigit(c) ? c - '0' : lower(c) - 'a' + 10;
}

struct Keyword {
  std::string_view text;
  Tok tok;
};

// The texts must be in lower case and 2 to 9 letters long, or KeywordIndex will not pick them up.
// tokenText prints the same texts in messages.
constexpr Keyword kKeywords[] = {
    {"and", Tok::KwAnd},
    {"array", Tok::KwArray},
    {"begin", Tok::KwBegin},
    {"case", Tok::KwCase},
    {"const", Tok::KwConst},
    {"div", Tok::KwDiv},
    {"do", Tok::KwDo},
    {"downto", Tok::KwDownto},
    {"else", Tok::KwElse},
    {"end", Tok::KwEnd},
    {"except", Tok::KwExcept},
    {"exit", Tok::KwExit},
    {"finally", Tok::KwFinally},
    {"for", Tok::KwFor},
    {"forward", Tok::KwForward},
    {"function", Tok::KwFunction},
    {"if", Tok::KwIf},
    {"in", Tok::KwIn},
    {"mod", Tok::KwMod},
    {"not", Tok::KwNot},
    {"of", Tok::KwOf},
    {"or", Tok::KwOr},
    {"procedure", Tok::KwProcedure},
    {"program", Tok::KwProgram},
    {"raise", Tok::KwRaise},
    {"record", Tok::KwRecord},
    {"repeat", Tok::KwRepeat},
    {"set", Tok::KwSet},
    {"shl", Tok::KwShl},
    {"shr", Tok::KwShr},
    {"then", Tok::KwThen},
    {"to", Tok::KwTo},
    {"try", Tok::KwTry},
    {"type", Tok::KwType},
    {"until", Tok::KwUntil},
    {"var", Tok::KwVar},
    {"while", Tok::KwWhile},
    {"xor", Tok::KwXor},
    {"break", Tok::KwBreak},
    {"continue", Tok::KwContinue},
    {"nil", Tok::KwNil},
    {"uses", Tok::KwUses},
    {"with", Tok::KwWith},
    {"string", Tok::KwString},
    {"packed", Tok::KwPacked},
};

// Keywords by length and first letter, so most identifiers are rejected at once.
struct KeywordIndex {
  // for each length 2..9 and letter a..z: the first entry and the count in `sorted`
  std::uint8_t first[10][26] = {};
  std::uint8_t count[10][26] = {};
  Keyword sorted[sizeof kKeywords / sizeof kKeywords[0]];
  // Goes through the lengths and, within each, the letters, so words sharing both end up side by
  // side. Among the two-letter words do takes entry 0, and if and in take entries 1 and 2, so for
  // length 2 and letter i first is 1 and count is 2.
  KeywordIndex() {
    std::size_t n = 0;
    for (std::size_t len = 2; len <= 9; ++len)
      for (int c = 0; c < 26; ++c) {
        first[len][c] = static_cast<std::uint8_t>(n);
        for (const Keyword& k : kKeywords)
          if (k.text.size() == len && k.text[0] == 'a' + c) sorted[n++] = k;
        count[len][c] = static_cast<std::uint8_t>(n - first[len][c]);
      }
  }
};

Tok keywordOf(std::string_view word) {
  // Built on the first call and reused by later ones.
  static const KeywordIndex index;
  // This test and the letter test below also keep the lookups inside the 10 by 26 tables. The
  // letter test turns away words that begin with an underscore, which are valid identifiers.
  if (word.size() < 2 || word.size() > 9) return Tok::Ident;
  char first = lower(word[0]);
  if (first < 'a' || first > 'z') return Tok::Ident;
  int c = first - 'a';
  std::size_t len = word.size();
  // The candidates already agree in length and first letter, so only a few full comparisons
  // remain; for "in" they are if and in.
  for (std::size_t k = index.first[len][c], e = k + index.count[len][c]; k < e; ++k)
    if (equalsNoCase(index.sorted[k].text, word)) return index.sorted[k].tok;
  return Tok::Ident;
}

} // namespace

// Letter case is ignored for ASCII only; bytes above 127 have to match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    char x = a[k], y = b[k];
    if (x != y && lower(x) != lower(y)) return false;
  }
  return true;
}

// Operators come back in quotes and token classes as plain words, ready to be put into a message.
// Keywords are looked up in their table, so a new one needs no case here.
const char* tokenText(Tok t) {
  switch (t) {
  case Tok::End:
    return "end of file";
  case Tok::Ident:
    return "identifier";
  case Tok::IntLit:
    return "number";
  case Tok::RealLit:
    return "number";
  case Tok::StrLit:
    return "string";
  case Tok::Plus:
    return "'+'";
  case Tok::Minus:
    return "'-'";
  case Tok::Star:
    return "'*'";
  case Tok::Slash:
    return "'/'";
  case Tok::Eq:
    return "'='";
  case Tok::Ne:
    return "'<>'";
  case Tok::Lt:
    return "'<'";
  case Tok::Le:
    return "'<='";
  case Tok::Gt:
    return "'>'";
  case Tok::Ge:
    return "'>='";
  case Tok::Assign:
    return "':='";
  case Tok::Colon:
    return "':'";
  case Tok::Semi:
    return "';'";
  case Tok::Comma:
    return "','";
  case Tok::Dot:
    return "'.'";
  case Tok::DotDot:
    return "'..'";
  case Tok::LParen:
    return "'('";
  case Tok::RParen:
    return "')'";
  case Tok::LBrack:
    return "'['";
  case Tok::RBrack:
    return "']'";
  case Tok::Caret:
    return "'^'";
  case Tok::At:
    return "'@'";
  default:
    break;
  }
  for (const Keyword& k : kKeywords)
    if (k.tok == t) return k.text.data(); // the table's texts are literals, so terminated
  return "token";
}

// Alternates between blanks and comments until neither is found, since either may follow the
// other. It is also where line breaks are counted, so a change that skips one elsewhere would put
// later positions off.
void Lexer::skipSpaceAndComments() {
  for (;;) {
    while (i_ < src_.size()) {
      char c = src_[i_];
      if (c == '\n') {
        ++i_;
        ++line_;
        // Marks the first character of the new line. A carriage return is a plain blank, so CR LF
        // counts as one line.
        lineStart_ = i_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == 0) {
        ++i_;
      } else {
        break;
      }
    }
    if (i_ >= src_.size()) return;
    char c = src_[i_];
    if (c == '/' && i_ + 1 < src_.size() && src_[i_ + 1] == '/') {
      // Stops in front of the line break, so that the blank loop above counts the line.
      while (i_ < src_.size() && src_[i_] != '\n')
        ++i_;
      continue;
    }
    if (c == '{' || (c == '(' && i_ + 1 < src_.size() && src_[i_ + 1] == '*')) {
      // Kept so that an unterminated comment is reported where it opens, not at the end of the
      // source.
      SourcePos start = here();
      bool brace = c == '{';
      // Stepping over both opening characters keeps "(*)" from closing itself with its own star.
      i_ += brace ? 1 : 2;
      // Only the matching closer ends the comment, and openers inside are ignored: "{ *) }" is one
      // comment, while "{ { }" already ends at its brace.
      for (;;) {
        if (i_ >= src_.size()) throw LexError{start, "Unterminated comment"};
        char d = src_[i_];
        if (brace && d == '}') {
          ++i_;
          break;
        }
        if (!brace && d == '*' && i_ + 1 < src_.size() && src_[i_ + 1] == ')') {
          i_ += 2;
          break;
        }
        if (d == '\n') {
          ++line_;
          lineStart_ = i_ + 1;
        }
        ++i_;
      }
      continue;
    }
    return;
  }
}

// Expects i_ on a digit or a dollar sign, as next ensures.
void Lexer::readNumber(Token& out) {
  std::size_t start = i_;
  if (src_[i_] == '$') {
    ++i_;
    if (i_ >= src_.size() || !isHex(src_[i_])) throw LexError{out.where, "Invalid number"};
    std::uint64_t v = 0;
    while (i_ < src_.size() && isHex(src_[i_])) {
      // Multiplying by 16 shifts out the top four bits, so they must still be zero. Leading zeros
      // are therefore free, and 16 significant digits are the most that fit.
      if (v >> 60) throw LexError{out.where, "Number is too large"};
      v = v * 16 + static_cast<std::uint64_t>(hexValue(src_[i_]));
      ++i_;
    }
    out.kind = Tok::IntLit;
    // The 64 bits are taken over as they are, so $FFFFFFFFFFFFFFFF becomes -1.
    out.intValue = static_cast<std::int64_t>(v);
    out.text = src_.substr(start, i_ - start);
    return;
  }
  while (i_ < src_.size() && isDigit(src_[i_]))
    ++i_;
  bool real = false;
  // The point belongs to the number only if a digit follows. "1..5" thus reads as 1, the range
  // sign and 5, where taking the point at once would break ranges.
  if (i_ + 1 < src_.size() && src_[i_] == '.' && isDigit(src_[i_ + 1])) {
    real = true;
    ++i_;
    while (i_ < src_.size() && isDigit(src_[i_]))
      ++i_;
  }
  if (i_ < src_.size() && lower(src_[i_]) == 'e') {
    // Looks ahead with j and moves i_ only when a digit is found after the optional sign. In
    // "2else" the e is left alone, giving 2 and then the keyword else.
    std::size_t j = i_ + 1;
    if (j < src_.size() && (src_[j] == '+' || src_[j] == '-')) ++j;
    if (j < src_.size() && isDigit(src_[j])) {
      real = true;
      i_ = j;
      while (i_ < src_.size() && isDigit(src_[i_]))
        ++i_;
    }
  }
  out.text = src_.substr(start, i_ - start);
  if (real) {
    // Copied because strtod needs a terminated string, and the token's text is a piece from the
    // middle of the source.
    std::string digits(out.text);
    out.kind = Tok::RealLit;
    out.realValue = std::strtod(digits.c_str(), nullptr);
    return;
  }
  std::uint64_t v = 0;
  for (char c : out.text) {
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // The first test keeps v * 10 + d from wrapping, the second holds it to the signed range.
    // 9223372036854775807 stays an integer, and 9223372036854775808 becomes a real.
    if (v > (UINT64_MAX - d) / 10 || v * 10 + d > static_cast<std::uint64_t>(INT64_MAX)) {
      // Integers beyond 64 bits are read as reals, as the classic compilers do.
      std::string digits(out.text);
      out.kind = Tok::RealLit;
      out.realValue = std::strtod(digits.c_str(), nullptr);
      return;
    }
    v = v * 10 + d;
  }
  out.kind = Tok::IntLit;
  out.intValue = static_cast<std::int64_t>(v);
}

// Joins quoted parts and character codes that touch into one literal, so 'a'#13'b' is a single
// token of three bytes. The decoded bytes go to strValue, while text keeps the source spelling.
void Lexer::readString(Token& out) {
  std::size_t start = i_;
  // The caller may pass a token that still holds an earlier string, and the loop only appends.
  out.strValue.clear();
  for (;;) {
    if (i_ < src_.size() && src_[i_] == '\'') {
      ++i_;
      for (;;) {
        // A quoted part must close on its own line; the end of the source counts as unterminated
        // too.
        if (i_ >= src_.size() || src_[i_] == '\n' || src_[i_] == '\r')
          throw LexError{out.where, "Unterminated string"};
        if (src_[i_] == '\'') {
          // A doubled quote stands for one quote and the part goes on: 'it''s' gives it's. This
          // has to be checked before a quote is taken as the end.
          if (i_ + 1 < src_.size() && src_[i_ + 1] == '\'') {
            out.strValue.push_back('\'');
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        out.strValue.push_back(src_[i_++]);
      }
    } else if (i_ < src_.size() && src_[i_] == '#') {
      ++i_;
      std::int64_t code = 0;
      if (i_ < src_.size() && src_[i_] == '$') {
        ++i_;
        if (i_ >= src_.size() || !isHex(src_[i_]))
          throw LexError{out.where, "Invalid character code"};
        while (i_ < src_.size() && isHex(src_[i_])) {
          code = code * 16 + hexValue(src_[i_++]);
          // Checked after each digit, so code cannot overflow however many digits follow. #$FF is
          // the largest accepted, and #$100 fails at its third digit.
          if (code > 255) throw LexError{out.where, "Invalid character code"};
        }
      } else {
        if (i_ >= src_.size() || !isDigit(src_[i_]))
          throw LexError{out.where, "Invalid character code"};
        while (i_ < src_.size() && isDigit(src_[i_])) {
          code = code * 10 + (src_[i_++] - '0');
          if (code > 255) throw LexError{out.where, "Invalid character code"};
        }
      }
      out.strValue.push_back(static_cast<char>(code));
    } else {
      // Neither a quote nor a number sign follows, so the literal is complete. A blank between two
      // parts also ends it.
      break;
    }
  }
  out.kind = Tok::StrLit;
  out.text = src_.substr(start, i_ - start);
}

// Sets kind, where and text, plus the value field that belongs to the kind. The other value fields
// may still hold what an earlier token left there, so read them only after checking kind. At the
// end of the source, further calls keep returning End.
void Lexer::next(Token& out) {
  skipSpaceAndComments();
  // Taken after the blanks and comments are skipped, so errors and tokens point at the first
  // character of the token itself.
  out.where = here();
  if (i_ >= src_.size()) {
    out.kind = Tok::End;
    out.text = {};
    return;
  }
  char c = src_[i_];
  if (isIdentStart(c)) {
    std::size_t start = i_;
    // The whole word is read before the keyword lookup, so "ending" is one identifier and not end
    // followed by more.
    while (i_ < src_.size() && (isIdentStart(src_[i_]) || isDigit(src_[i_])))
      ++i_;
    out.text = src_.substr(start, i_ - start);
    out.kind = keywordOf(out.text);
    return;
  }
  if (isDigit(c) || c == '$') {
    readNumber(out);
    return;
  }
  if (c == '\'' || c == '#') {
    readString(out);
    return;
  }
  std::size_t start = i_;
  // Zero when c is the last character, which matches none of the second characters tested below.
  char n = i_ + 1 < src_.size() ? src_[i_ + 1] : 0;
  // Steps over the first character here, so the cases add a step only for two-character operators.
  // Inside the switch, src_[i_] is already the character after c.
  ++i_;
  switch (c) {
  case '+':
    out.kind = Tok::Plus;
    break;
  case '-':
    out.kind = Tok::Minus;
    break;
  case '*':
    out.kind = Tok::Star;
    break;
  case '/':
    out.kind = Tok::Slash;
    break;
  case '=':
    out.kind = Tok::Eq;
    break;
  // The two-character forms are tried first; otherwise "<=" would come out as Lt and Eq.
  case '<':
    if (n == '>') {
      out.kind = Tok::Ne;
      ++i_;
    } else if (n == '=') {
      out.kind = Tok::Le;
      ++i_;
    } else
      out.kind = Tok::Lt;
    break;
  case '>':
    if (n == '=') {
      out.kind = Tok::Ge;
      ++i_;
    } else
      out.kind = Tok::Gt;
    break;
  case ':':
    if (n == '=') {
      out.kind = Tok::Assign;
      ++i_;
    } else
      out.kind = Tok::Colon;
    break;
  case ';':
    out.kind = Tok::Semi;
    break;
  case ',':
    out.kind = Tok::Comma;
    break;
  case '.':
    // Pairs with the look-ahead in readNumber, which leaves both points of "1..5" to be read here
    // as one token.
    if (n == '.') {
      out.kind = Tok::DotDot;
      ++i_;
    } else
      out.kind = Tok::Dot;
    break;
  case '(':
    out.kind = Tok::LParen;
    break;
  case ')':
    out.kind = Tok::RParen;
    break;
  case '[':
    out.kind = Tok::LBrack;
    break;
  case ']':
    out.kind = Tok::RBrack;
    break;
  case '^':
    out.kind = Tok::Caret;
    break;
  case '@':
    out.kind = Tok::At;
    break;
  // Printable characters are shown as they are and others by their code, so byte 7 is reported as
  // '#7'. The cast to unsigned keeps codes above 127 from showing as negative.
  default: {
    std::string message = "Invalid character '";
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127)
      message.push_back(c);
    else
      message.append("#").append(std::to_string(static_cast<unsigned char>(c)));
    message.push_back('\'');
    throw LexError{out.where, std::move(message)};
  }
  }
  // Covers one or two characters, depending on how far the case moved i_.
  out.text = src_.substr(start, i_ - start);
}

} // namespace vandrel::script
