// The built-in routines and the bridge to host routines.
#include "script/Conversions.h"
#include "script/Vm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vandrel::script {

namespace {

// A null pointer stands for the empty string, so it yields an empty view. The view borrows the
// object's bytes and is good only while that object is alive and unchanged.
std::string_view view(const Slot& s) {
  auto* str = static_cast<StrObj*>(s.p);
  return str ? str->view() : std::string_view();
}

// Releases the object arguments of a built-in when it ends, also when it fails.
class ArgRelease {
public:
  // Bit k of the mask says that args[k] holds an object: mask 5 covers args[0] and args[2]. The
  // slots must outlive this guard.
  ArgRelease(Heap& heap, Slot* args, std::uint32_t mask) : heap_(heap), args_(args), mask_(mask) {}
  ArgRelease(const ArgRelease&) = delete;
  ArgRelease& operator=(const ArgRelease&) = delete;
  ~ArgRelease() {
    for (int k = 0; k < 32; ++k)
      if (mask_ & (1u << k)) {
        heap_.release(args_[k].p);
        // Clearing the slot leaves no stale pointer that a later cleanup could release a second
        // time.
        args_[k].p = nullptr;
      }
  }

private:
  Heap& heap_;
  Slot* args_;
  std::uint32_t mask_;
};

// The decimal digits of |d| to `sig` significant digits (at most 17) and the power of ten of
// the first. Digits come from the value rounded to 15 significant digits first, as Pascal's
// text conversion does, so 1.005 is taken as 1.00500000000000 and its half rounds up.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The value must be finite, since the text of an infinity or NaN has no exponent to find; both
// callers return early for those. The sign is dropped and left to the caller. With 15 digits,
// 1234.5 prints as 1.23450000000000e+03 and gives the digits 123450000000000 and exponent 3.
Decimal decimalOf(double d, int fromDigits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", fromDigits - 1, std::fabs(d));
  Decimal out;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') out.digits.push_back(*p);
  out.exponent = std::atoi(std::strchr(buf, 'e') + 1);
  return out;
}

// Keeps the first `keep` digits, rounding half away from zero; keep may be 0 or less.
void roundDigits(Decimal& v, int keep) {
  if (keep >= static_cast<int>(v.digits.size())) {
    v.digits.append(static_cast<std::size_t>(keep) - v.digits.size(), '0');
    return;
  }
  // A negative keep means that even the first digit lies below the half of the last wanted place,
  // so the result is zero.
  if (keep < 0) {
    v.digits.assign(1, '0');
    return;
  }
  // Only the first dropped digit decides. 1.005 kept to 3 digits has a 5 there, so 100 becomes
  // 101. With keep 0 the first digit itself decides.
  bool up = v.digits[static_cast<std::size_t>(keep)] >= '5';
  v.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int k = keep - 1;
    // The carry runs left through the nines and stops at the first digit that can grow.
    for (; k >= 0; --k) {
      if (v.digits[static_cast<std::size_t>(k)] != '9') {
        ++v.digits[static_cast<std::size_t>(k)];
        break;
      }
      v.digits[static_cast<std::size_t>(k)] = '0';
    }
    if (k < 0) {
      // Every kept digit was a nine, or none was kept. 9.99 to 2 digits goes from 99 to 00 to 100
      // with exponent 1, one digit longer than asked, which callers must allow for.
      v.digits.insert(v.digits.begin(), '1');
      ++v.exponent;
    }
  }
  if (v.digits.empty()) v.digits.assign(1, '0');
}

bool allZero(const std::string& digits) {
  return digits.find_first_not_of('0') == std::string::npos;
}

// %.Nf: N decimals.
std::string fixedText(double d, int decimals) {
  if (!std::isfinite(d)) return formatReal(d);
  Decimal v = decimalOf(d, 15);
  if (d == 0) v = Decimal{"0", 0};
  int before = v.exponent + 1; // digits before the point
  // The count to keep is relative to the first significant digit: 0.05 has exponent -2, so before
  // is -1 and 3 decimals keep 2 digits.
  roundDigits(v, before + decimals);
  // Rounding can raise the exponent, so the point is placed anew: 9.996 to 2 decimals becomes
  // digits 1000 with exponent 1, which reads 10.00.
  before = v.exponent + 1;
  std::string intPart, fracPart;
  const std::string& g = v.digits;
  for (int k = 0; k < before; ++k)
    intPart.push_back(k < static_cast<int>(g.size()) ? g[static_cast<std::size_t>(k)] : '0');
  if (intPart.empty()) intPart.assign(1, '0');
  // A negative k is a zero between the point and the first digit: 0.05 to 3 decimals takes 0 for k
  // = -1, then 5 and 0, giving 0.050.
  for (int k = before; k < before + decimals; ++k)
    fracPart.push_back(k >= 0 && k < static_cast<int>(g.size()) ? g[static_cast<std::size_t>(k)]
                                                                : '0');
  if (before + decimals <= 0) fracPart.assign(static_cast<std::size_t>(decimals), '0');
  // The minus sign is dropped when all shown digits are zero, so -0.001 to 2 decimals is 0.00 and
  // not -0.00.
  std::string out = std::signbit(d) && !(allZero(intPart) && allZero(fracPart)) ? "-" : "";
  out += intPart;
  if (decimals > 0) out += "." + fracPart;
  return out;
}

// %.Ne: N significant digits (2 to 17), an exponent of at least three digits.
std::string exponentText(double d, int significant) {
  if (!std::isfinite(d)) return formatReal(d);
  significant = std::clamp(significant, 2, 17);
  // Up to 15 digits the value is first rounded to 15, as in fixedText; a request for 16 or 17
  // needs the longer expansion, or the last places would be mere padding.
  Decimal v = d == 0 ? Decimal{"0", 0} : decimalOf(d, significant <= 15 ? 15 : 17);
  roundDigits(v, significant);
  v.digits.resize(static_cast<std::size_t>(significant)); // 9.99 to 2 digits is 1.0, not 1.00
  std::string out = std::signbit(d) && d != 0 ? "-" : "";
  out += v.digits.substr(0, 1) + "." + v.digits.substr(1);
  char exp[16];
  // The sign is written separately and the exponent padded to three digits: 1500 to 3 significant
  // digits gives 1.50E+003.
  std::snprintf(exp, sizeof exp, "E%c%03d", v.exponent < 0 ? '-' : '+', std::abs(v.exponent));
  return out + exp;
}

// Each character of tags gives the kind of the value at the same position: i for integer, f for
// real, s for string, c for character. A failure fills error and returns an empty text, so the
// caller must test error and not the result.
std::string formatText(std::string_view fmt, const std::string_view tags, const Slot* values,
                       std::string& error) {
  std::string out;
  // The position of the value that the next placeholder takes. An explicit index moves it for the
  // later ones too: "%1:d %d" reads values 1 and 2.
  std::size_t next = 0;
  auto bad = [&]() {
    error = "Format '" + std::string(fmt) + "' invalid or incompatible with argument";
    return std::string();
  };
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (++i >= fmt.size()) return bad();
    if (fmt[i] == '%') {
      out.push_back('%');
      continue;
    }
    // %[index:][-][width][.prec]type
    auto number = [&](long& v) {
      bool any = false;
      v = 0;
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        v = v * 10 + (fmt[i++] - '0');
        if (v > 10000) v = 10000;
        any = true;
      }
      return any;
    };
    long width = -1, prec = -1, n = 0;
    // Leading digits may be an index or a width, and only a following colon tells which. For "%5d"
    // the 5 is read, no colon follows, and i goes back so that it is read again as the width.
    std::size_t save = i;
    if (number(n) && i < fmt.size() && fmt[i] == ':') {
      next = static_cast<std::size_t>(n);
      ++i;
    } else {
      i = save;
    }
    bool left = false;
    if (i < fmt.size() && fmt[i] == '-') {
      left = true;
      ++i;
    }
    if (!number(width)) width = -1;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      if (!number(prec)) prec = 0;
    }
    if (i >= fmt.size()) return bad();
    // Setting this bit turns a capital letter into its small one, so %D works like %d.
    char type = static_cast<char>(fmt[i] | 0x20);
    if (next >= tags.size()) return bad();
    char tag = tags[next];
    const Slot& v = values[next];
    ++next;
    std::string piece;
    char buf[512];
    switch (type) {
    case 'd':
    case 'u':
      // A negative value under u shows its low 32 bits without a sign: -1 gives 4294967295.
      if (tag != 'i') return bad();
      if (type == 'u' && v.i < 0)
        piece = std::to_string(static_cast<std::uint32_t>(v.i));
      else
        piece = std::to_string(v.i);
      if (prec > 0 && static_cast<long>(piece.size()) < prec) {
        bool neg = piece[0] == '-';
        std::string digits = neg ? piece.substr(1) : piece;
        digits.insert(0, static_cast<std::size_t>(prec) - digits.size(), '0');
        piece = (neg ? "-" : "") + digits;
      }
      break;
    case 'x': {
      if (tag != 'i') return bad();
      // Negative values that fit in 32 bits are shown as 32-bit patterns, so -1 is FFFFFFFF; those
      // below INT32_MIN keep all 64 bits and give 16 digits.
      std::uint64_t bits = (v.i >= INT32_MIN && v.i < 0) ? static_cast<std::uint32_t>(v.i)
                                                         : static_cast<std::uint64_t>(v.i);
      std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(bits));
      piece = buf;
      if (prec > 0 && static_cast<long>(piece.size()) < prec)
        piece.insert(0, static_cast<std::size_t>(prec) - piece.size(), '0');
      break;
    }
    case 's':
      if (tag == 's')
        piece = std::string(view(v));
      else if (tag == 'c')
        piece = std::string(1, static_cast<char>(v.i));
      else
        return bad();
      // For strings the precision is a maximum length in bytes: "%.3s" turns abcdef into abc. A
      // precision of -1 means none was given.
      if (prec >= 0 && static_cast<long>(piece.size()) > prec)
        piece.resize(static_cast<std::size_t>(prec));
      break;
    case 'f':
    case 'e':
    case 'g':
    case 'n': {
      double d;
      if (tag == 'f')
        d = v.d;
      else
        return bad();
      if (type == 'g') {
        piece = formatReal(d);
        break;
      }
      if (type == 'e') {
        piece = exponentText(d, prec < 0 ? 17 : static_cast<int>(std::min(prec, 100L)));
        break;
      }
      piece = fixedText(d, prec < 0 ? 2 : static_cast<int>(std::min(prec, 100L)));
      if (type == 'n') {
        std::size_t dot = piece.find('.');
        std::size_t intEnd = dot == std::string::npos ? piece.size() : dot;
        std::size_t start = piece[0] == '-' ? 1 : 0;
        // Commas go in from the right, so the positions still to come do not shift. 1234567.89 has
        // intEnd 7: the first comma goes in at 4, the next at 1, giving 1,234,567.89. Starting
        // after the sign prevents a comma right behind a minus.
        for (std::size_t k = intEnd; k > start + 3; k -= 3)
          piece.insert(k - 3, 1, ',');
      }
      break;
    }
    default:
      return bad();
    }
    if (width > 0 && static_cast<long>(piece.size()) < width) {
      std::size_t pad = static_cast<std::size_t>(width) - piece.size();
      if (left)
        piece.append(pad, ' ');
      else
        piece.insert(0, pad, ' ');
    }
    out += piece;
    // Checked after each placeholder, so repeated wide fields cannot build a text far beyond the
    // limit before it is refused.
    if (out.size() > Heap::kMaxStringBytes) return bad();
  }
  return out;
}

// What a built-in works with.
struct BuiltinCall {
  Heap& heap;
  const Program& prog;
  const EngineHooks& hooks;
  const std::vector<ScriptFault>& handling;
  const Ins& in;
  Slot* a;
  Slot& dst;
  BuiltinId id;
  // The new string is made before the old one is released, so dst stays intact if the allocation
  // throws, and s may even view the string that dst held.
  void setString(std::string_view s) {
    StrObj* str = heap.newString(s);
    heap.release(dst.p);
    dst.p = str;
  }
};

// The fault is not fatal, so a script's try/except can catch it, unlike reaching a limit.
[[noreturn]] void fail(std::string text) {
  throw ScriptFault{std::move(text), false};
}

void runFormat(BuiltinCall& c) {
  // The instruction's c operand selects the string constant that holds the tags; its b operand
  // counts the format text plus the values, so tag k - 1 belongs to a[k].
  std::string_view tags = c.prog.strings[c.in.c]->view();
  std::uint32_t n = c.in.b; // format text, then the values
  // Releases the format text and the values tagged s when the routine ends, also when fail throws.
  // The other slots hold plain numbers and must not be treated as pointers.
  struct Guard {
    Heap& heap;
    Slot* a;
    std::uint32_t n;
    std::string_view tags;
    ~Guard() {
      heap.release(a[0].p);
      a[0].p = nullptr;
      for (std::uint32_t k = 1; k < n; ++k)
        if (k - 1 < tags.size() && tags[k - 1] == 's') {
          heap.release(a[k].p);
          a[k].p = nullptr;
        }
    }
  } guard{c.heap, c.a, n, tags};
  // A single dash stands for no values. The guard keeps the dash in its own copy, which releases
  // nothing because it is not an s.
  if (tags == "-") tags = {};
  std::string error;
  std::string text = formatText(view(c.a[0]), tags, c.a + 1, error);
  if (!error.empty()) fail(error);
  c.setString(text);
}

void runStrToInt(BuiltinCall& c) {
  auto v = parseInteger(view(c.a[0]));
  // The message is built while the argument is still held; the release in Vm::builtin comes later,
  // as the exception unwinds.
  if (!v) fail(invalidInteger(view(c.a[0])));
  c.dst.i = *v;
}

void runStrToIntDef(BuiltinCall& c) {
  auto v = parseInteger(view(c.a[0]));
  c.dst.i = v ? *v : c.a[1].i;
}

void runStrToFloat(BuiltinCall& c) {
  auto v = parseReal(view(c.a[0]));
  if (!v) fail(invalidReal(view(c.a[0])));
  c.dst.d = *v;
}

void runFloatToStr(BuiltinCall& c) {
  c.setString(formatReal(c.a[0].d));
}

void runCopy(BuiltinCall& c) {
  std::string_view s = view(c.a[0]);
  // Positions count from 1. A start below 1 moves to 1 without shortening the count, so start -1
  // and count 3 on hello gives hel.
  std::int64_t from = std::max<std::int64_t>(c.a[1].i, 1);
  std::int64_t count = c.a[2].i;
  if (from > static_cast<std::int64_t>(s.size()) || count <= 0) {
    c.setString({});
    return;
  }
  // Comparing with what remains, rather than adding from and count, avoids overflow for huge
  // counts. Start 4 and count 10 on hello leaves 5 - 4 + 1 = 2 bytes, lo.
  count = std::min<std::int64_t>(count, static_cast<std::int64_t>(s.size()) - from + 1);
  c.setString(s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count)));
}

void runPos(BuiltinCall& c) {
  std::string_view sub = view(c.a[0]), s = view(c.a[1]);
  // An empty search text counts as not found, although find would report it at the start. A hit at
  // offset 1 returns 2, and 0 means none.
  std::size_t at = sub.empty() ? std::string_view::npos : s.find(sub);
  c.dst.i = at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

void runDelete(BuiltinCall& c) {
  // The first argument is a reference to the variable's slot, so the change reaches the variable
  // itself; the position and count are in a[2] and a[3].
  Slot* target = c.a[0].ref;
  auto* s = static_cast<StrObj*>(target->p);
  if (s) c.heap.addWorkForBytes(s->length);
  std::int64_t from = c.a[2].i, count = c.a[3].i;
  // A start outside the string or a count below 1 leaves the variable untouched; unlike in
  // runCopy, the start is not moved to 1.
  if (!s || from < 1 || from > s->length || count <= 0) return;
  count = std::min<std::int64_t>(count, s->length - from + 1);
  // The bytes are about to change in place and other variables may share this string, so the
  // pointer must be taken anew from unique.
  s = c.heap.unique(*target);
  auto f = static_cast<std::size_t>(from - 1), n = static_cast<std::size_t>(count);
  // The ranges can overlap, hence memmove. Deleting 3 bytes from position 2 of abcdef moves the
  // last 2 bytes to offset 1, giving aef.
  std::memmove(s->data() + f, s->data() + f + n, s->length - f - n);
  s->length = static_cast<std::uint32_t>(s->length - n);
  s->data()[s->length] = 0;
  // An empty result is stored as null, the form that view reads as the empty string.
  if (s->length == 0) {
    c.heap.release(s);
    target->p = nullptr;
  }
}

void runInsert(BuiltinCall& c) {
  Slot* target = c.a[0].ref;
  std::string_view sub = view(c.a[3]);
  if (sub.empty()) return;
  // The text is put together in a separate copy, so inserting a string into itself works.
  std::string cur(view(*target));
  c.heap.addWorkForBytes(cur.size());
  std::int64_t at =
      std::clamp<std::int64_t>(c.a[2].i, 1, static_cast<std::int64_t>(cur.size()) + 1);
  // The position was clamped to 1 to length + 1: position 10 in abc becomes 4, which inserts at
  // offset 3 and so appends.
  cur.insert(static_cast<std::size_t>(at - 1), sub);
  StrObj* s = c.heap.newString(cur);
  c.heap.release(target->p);
  target->p = s;
}

void changeCase(BuiltinCall& c, char from, char to) {
  std::string s(view(c.a[0]));
  // Only the 26 unaccented letters change; bytes above 127 fall outside the range whether char is
  // signed or not.
  for (char& ch : s)
    if (ch >= from && ch <= from + 25) ch = static_cast<char>(ch - from + to);
  c.setString(s);
}

void runUpperCase(BuiltinCall& c) {
  changeCase(c, 'a', 'A');
}

void runLowerCase(BuiltinCall& c) {
  changeCase(c, 'A', 'a');
}

void runTrim(BuiltinCall& c) {
  std::string_view s = view(c.a[0]);
  std::size_t b = 0, e = s.size();
  // Control characters are stripped along with spaces. The unsigned cast keeps bytes above 127
  // from comparing as negative and being trimmed too.
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
    ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
    --e;
  c.setString(s.substr(b, e - b));
}

void runRandom(BuiltinCall& c) {
  std::int64_t n = c.a[0].i;
  int r = (n <= 0 || !c.hooks.random) ? 0 : c.hooks.random(static_cast<int>(n));
  // An answer from the hook outside 0 to n - 1 becomes 0, so scripts can use the result as an
  // index below n.
  c.dst.i = (r < 0 || r >= n) ? 0 : r;
}

void runRandomReal(BuiltinCall& c) {
  // Dividing a number from 0 to 2^30 - 1 by 2^30 is exact in a double and stays below 1.
  int r = c.hooks.random ? c.hooks.random(1 << 30) : 0;
  c.dst.d = static_cast<double>(r) / static_cast<double>(1 << 30);
}

void runRandomize(BuiltinCall& c) {
  if (c.hooks.randomize) c.hooks.randomize();
}

void runGetTickCount(BuiltinCall& c) {
  c.dst.i = c.hooks.tickCount ? c.hooks.tickCount() : 0;
}

void toInt64(BuiltinCall& c, double v) {
  // The bounds are -2^63, which fits, and 2^63, which does not, hence the strict upper test.
  // Writing the test negated makes NaN fail as well.
  if (!(v >= -9.2233720368547758e18 && v < 9.2233720368547758e18))
    fail("Invalid floating point operation");
  c.dst.i = static_cast<std::int64_t>(v);
}

void runRound(BuiltinCall& c) {
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  toInt64(c, std::nearbyint(c.a[0].d));
}

void runTrunc(BuiltinCall& c) {
  toInt64(c, std::trunc(c.a[0].d));
}

void runAbsI(BuiltinCall& c) {
  std::int64_t v = c.a[0].i;
  // Negating as unsigned avoids signed overflow for the smallest value, which stays itself. With a
  // nonzero c operand the result also wraps to 32 bits, so -2147483648 stays negative.
  std::int64_t r = v < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v)) : v;
  c.dst.i = c.in.c ? static_cast<std::int32_t>(static_cast<std::uint32_t>(r)) : r;
}

void runAbsF(BuiltinCall& c) {
  c.dst.d = std::fabs(c.a[0].d);
}

void runSqrt(BuiltinCall& c) {
  if (c.a[0].d < 0) fail("Invalid floating point operation");
  c.dst.d = std::sqrt(c.a[0].d);
}

void runMinI(BuiltinCall& c) {
  c.dst.i = std::min(c.a[0].i, c.a[1].i);
}

void runMaxI(BuiltinCall& c) {
  c.dst.i = std::max(c.a[0].i, c.a[1].i);
}

void runMinF(BuiltinCall& c) {
  // A NaN on either side makes the comparison false, so the first argument is returned; runMaxF
  // behaves the same.
  c.dst.d = std::min(c.a[0].d, c.a[1].d);
}

void runMaxF(BuiltinCall& c) {
  c.dst.d = std::max(c.a[0].d, c.a[1].d);
}

void runIntToHex(BuiltinCall& c) {
  std::int64_t v = c.a[0].i;
  std::uint64_t bits =
      (v >= INT32_MIN && v < 0) ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(bits));
  std::string s = buf;
  std::int64_t digits = c.a[1].i;
  // Refused before the text grows, so a huge digit count does not allocate outside the script
  // heap.
  if (digits > static_cast<std::int64_t>(Heap::kMaxStringBytes)) throw OutOfScriptMemory{};
  if (digits > static_cast<std::int64_t>(s.size()))
    s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
  c.setString(s);
}

void runStringOfChar(BuiltinCall& c) {
  std::int64_t n = c.a[1].i;
  if (n <= 0) {
    c.setString({});
    return;
  }
  if (n > static_cast<std::int64_t>(Heap::kMaxStringBytes)) throw OutOfScriptMemory{};
  StrObj* s = c.heap.newString(static_cast<std::size_t>(n));
  std::memset(s->data(), static_cast<int>(c.a[0].i & 0xFF), static_cast<std::size_t>(n));
  c.heap.release(c.dst.p);
  c.dst.p = s;
}

void runExceptionMessage(BuiltinCall& c) {
  // The last entry is the innermost exception being handled; outside any handler the message is
  // empty.
  c.setString(c.handling.empty() ? std::string_view() : std::string_view(c.handling.back().text));
}

void runSetLengthS(BuiltinCall& c) {
  Slot* target = c.a[0].ref;
  std::int64_t n = c.a[2].i;
  auto* s = static_cast<StrObj*>(target->p);
  if (n <= 0) {
    c.heap.release(s);
    target->p = nullptr;
    return;
  }
  if (n > static_cast<std::int64_t>(Heap::kMaxStringBytes)) throw OutOfScriptMemory{};
  auto len = static_cast<std::size_t>(n);
  std::size_t old = s ? s->length : 0;
  // A sole owner can be changed in place. The pointer is stored back at once because reserve may
  // return a different block.
  if (s && s->refs == 1) {
    s = c.heap.reserve(s, len);
    target->p = s;
  } else {
    StrObj* fresh = c.heap.newString(len);
    if (s) std::memcpy(fresh->data(), s->data(), std::min(old, len));
    c.heap.release(s);
    target->p = fresh;
    s = fresh;
    if (old > len) old = len;
  }
  if (len > old) {
    c.heap.addWorkForBytes(len - old);
    // Added bytes are zeroed: growing from 3 to 5 clears offsets 3 and 4, so no old memory shows.
    std::memset(s->data() + old, 0, len - old);
  }
  s->length = static_cast<std::uint32_t>(len);
  s->data()[len] = 0;
}

void runSetLengthA(BuiltinCall& c) {
  Slot* target = c.a[0].ref;
  std::int64_t n = c.a[2].i;
  auto* b = static_cast<Block*>(target->p);
  // A negative length raises a catchable error here, while runSetLengthS treats it as 0.
  if (n < 0) fail("Range check error");
  if (n == 0) {
    c.heap.release(b);
    target->p = nullptr;
    return;
  }
  if (n > static_cast<std::int64_t>(Heap::kMaxArrayElements)) throw OutOfScriptMemory{};
  auto len = static_cast<std::size_t>(n);
  if (!b) {
    // A null array has no block to take its element type from, so the instruction's c operand
    // supplies it.
    target->p = c.heap.newDynArray(c.prog.blockTypes[c.in.c], len);
    return;
  }
  if (b->refs == 1) {
    c.heap.resize(b, len);
    return;
  }
  // shared with another variable: this one gets its own copy, as the language requires
  const TypeInfo* t = b->type;
  Block* copy = c.heap.newDynArray(t, 0);
  c.heap.copyElements(copy, b, len);
  c.heap.resize(copy, len);
  c.heap.release(b);
  target->p = copy;
}

// The run-time action of each built-in, in the order of the list.
using BuiltinRun = void (*)(BuiltinCall&);
// Indexed by the instruction's d operand, so this order must match BuiltinId. A new list entry
// needs a function named run followed by its id, or this does not compile.
constexpr BuiltinRun kBuiltinRuns[] = {
#define VANDREL_BUILTIN_RUN(id, name, params, result, effect) &run##id,
    VANDREL_BUILTINS(VANDREL_BUILTIN_RUN)
#undef VANDREL_BUILTIN_RUN
};

} // namespace

void Vm::builtin(const Ins& in, Slot* a, Slot& dst) {
  auto id = static_cast<BuiltinId>(in.d);
  if (static_cast<std::size_t>(in.d) >= std::size(kBuiltinRuns))
    fault("Invalid built-in routine", true);
  BuiltinCall call{heap_, prog_, hooks_, handling_, in, a, dst, id};
  if (id == BuiltinId::Format) {
    runFormat(call); // releases its own arguments: which are objects, the tags say
    return;
  }
  std::uint32_t objects = builtinInfo(id).objectArgs();
  // Set up before any work is charged, so the arguments are released even if the charge itself
  // ends the run.
  ArgRelease release(heap_, a, objects);
  // Reading the string arguments is work in proportion to their length.
  for (int k = 0; k < 32; ++k)
    if ((objects & (1u << k)) && a[k].p && a[k].p->kind == ObjKind::String)
      heap_.addWorkForBytes(static_cast<StrObj*>(a[k].p)->length);
  kBuiltinRuns[in.d](call);
}

// Arguments are converted to values of their own, the script objects released, the callback run
// and its result converted back into dst.
void Vm::callHost(const HostRoutine& h, Slot* a, Slot& dst) {
  std::vector<HostValue> values;
  values.reserve(h.params.size());
  for (std::size_t k = 0; k < h.params.size(); ++k) {
    HostValue v;
    switch (h.params[k]) {
    case HostParam::Int:
      v = HostValue::integer(a[k].i);
      break;
    case HostParam::Bool:
      v = HostValue::boolean(a[k].i != 0);
      break;
    case HostParam::Real:
      v = HostValue::real(a[k].d);
      break;
    case HostParam::String:
      v = HostValue::string(std::string(view(a[k])));
      heap_.addWorkForBytes(v.s.size());
      break;
    case HostParam::Bytes: {
      v.kind = HostValue::Kind::Bytes;
      // A null array gives an empty byte list; otherwise the low 8 bits of each cell are kept.
      if (auto* b = static_cast<Block*>(a[k].p)) {
        v.bytes.resize(b->count);
        for (std::uint32_t n = 0; n < b->count; ++n)
          v.bytes[n] = static_cast<std::uint8_t>(b->cells[n].i);
      }
      break;
    }
    }
    values.push_back(std::move(v));
  }
  // The values own their copies by now, so releasing before the call leaves nothing to clean up if
  // the callback throws.
  for (std::size_t k = 0; k < h.params.size(); ++k)
    if (h.params[k] == HostParam::String || h.params[k] == HostParam::Bytes) {
      heap_.release(a[k].p);
      a[k].p = nullptr;
    }
  HostValue r;
  try {
    r = h.callback ? h.callback(values) : HostValue{};
  } catch (const ScriptFault&) {
    // Passed on unchanged so that its fatal flag survives; any other standard exception becomes a
    // catchable fault with the same text.
    throw;
  } catch (const std::exception& e) {
    fault(e.what());
  }
  if (!h.hasResult) return;
  switch (h.result) {
  case HostParam::Int: {
    std::int64_t v = r.kind == HostValue::Kind::Real ? static_cast<std::int64_t>(r.r) : r.i;
    // Narrows the result to the declared integer type, so the slot holds what a variable of that
    // type could: 200 under width 5 becomes -56. Unlisted widths keep all 64 bits.
    switch (h.resultWidth) {
    case 1:
      v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
      break; // Integer
    case 2:
      v = static_cast<std::uint32_t>(v);
      break;
    case 3:
      v = static_cast<std::int16_t>(v);
      break;
    case 4:
      v = static_cast<std::uint16_t>(v);
      break;
    case 5:
      v = static_cast<std::int8_t>(v);
      break;
    case 6:
      v = static_cast<std::uint8_t>(v);
      break;
    default:
      break;
    }
    dst.i = v;
    return;
  }
  case HostParam::Bool:
    dst.i = r.i != 0;
    return;
  case HostParam::Real:
    dst.d = r.kind == HostValue::Kind::Int ? static_cast<double>(r.i) : r.r;
    return;
  case HostParam::String: {
    StrObj* s = heap_.newString(r.s);
    heap_.release(dst.p);
    dst.p = s;
    return;
  }
  case HostParam::Bytes:
    return;
  }
}

} // namespace vandrel::script
