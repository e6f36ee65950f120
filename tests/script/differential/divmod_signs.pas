var a, b: integer; x, y: int64;
begin
  a := 7; b := 2;
  say(IntToStr(a div b) + ' ' + IntToStr(a mod b));
  say(IntToStr(-a div b) + ' ' + IntToStr(-a mod b));
  say(IntToStr(a div -b) + ' ' + IntToStr(a mod -b));
  say(IntToStr(-a div -b) + ' ' + IntToStr(-a mod -b));
  say(IntToStr(-7 div 2) + ' ' + IntToStr(-7 mod 2) + ' ' + IntToStr(7 mod -3));
  x := -10000000000; y := 3;
  say(IntToStr(x div y) + ' ' + IntToStr(x mod y));
  try a := 0; say(IntToStr(b div a)); except say('div by zero caught'); end;
end.
