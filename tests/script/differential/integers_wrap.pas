var i: integer; c: cardinal; b: byte; w: word; s: shortint; l: int64;
begin
  i := 2147483647; i := i + 1; say(IntToStr(i));
  i := -2147483648; i := i - 1; say(IntToStr(i));
  i := 65536; i := i * 65536; say(IntToStr(i));
  c := 0; c := c - 1; say(IntToStr(c));
  b := 250; b := b + 10; say(IntToStr(b));
  w := 0; w := w - 1; say(IntToStr(w));
  s := 127; s := s + 1; say(IntToStr(s));
  l := 9223372036854775807; l := l + 1; say(IntToStr(l));
  l := $100000000; say(IntToStr(l * 3));
  say(IntToStr(High(integer)) + ' ' + IntToStr(Low(integer)));
  say(IntToStr(High(byte)) + ' ' + IntToStr(High(word)) + ' ' + IntToStr(Low(shortint)));
end.
