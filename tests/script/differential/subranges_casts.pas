type TDigit = 0..9; TSmall = -5..5;
var d: TDigit; t: TSmall; b: byte; w: word; i: integer; c: cardinal; l: int64;
begin
  d := 7; t := -5; say(IntToStr(d + t));
  i := 300; b := byte(i); say(IntToStr(b));
  i := -1; w := word(i); say(IntToStr(w));
  l := $1FFFFFFFF; i := integer(l); say(IntToStr(i));
  c := cardinal(-2); say(IntToStr(c));
  say(IntToStr(Ord('A')) + ' ' + Chr(66) + ' ' + IntToStr(Ord(boolean(1))));
  i := 7; say(IntToStr(i div 2 * 2 + i mod 2));
  l := 3; l := l * 1000000000; say(IntToStr(l));
  i := MaxInt; say(IntToStr(i)); i := i + 1; say(IntToStr(i));
  say(IntToStr(Abs(-7)) + ' ' + IntToStr(Min(3, 9)) + ' ' + IntToStr(Max(-3, -9)));
  if Odd(7) and not Odd(4) then say('odd');
end.
