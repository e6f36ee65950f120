var d: double; i: integer;
begin
  say(IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) + ' ' + IntToStr(Round(-2.5)) + ' ' + IntToStr(Round(2.4)));
  say(IntToStr(Trunc(2.9)) + ' ' + IntToStr(Trunc(-2.9)));
  d := 7 / 2; say(FloatToStr(d));
  d := 1 / 3; say(FloatToStr(d));
  say(FloatToStr(0.1 + 0.2));
  say(FloatToStr(-0.5) + ' ' + FloatToStr(123.25));
  say(FloatToStr(Sqrt(16)) + ' ' + FloatToStr(Abs(-2.25)));
  i := 3; d := i; d := d / 2; say(FloatToStr(d));
  d := 0.1; if d + 0.2 = 0.3 then say('equal') else say('not equal');
  say(FloatToStr(StrToFloat('2.5') * 2));
  say(FloatToStr(Min(1.5, 2.0)) + ' ' + FloatToStr(Max(1.5, 2.0)));
end.
