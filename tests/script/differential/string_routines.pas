var s, t: string;
begin
  s := 'Hello World';
  say(Copy(s, 1, 5)); say(Copy(s, 7, 100)); say(Copy(s, 0, 3)); say('[' + Copy(s, 20, 2) + ']');
  say(IntToStr(Pos('World', s)) + ' ' + IntToStr(Pos('x', s)) + ' ' + IntToStr(Pos('o', s)));
  t := s; Delete(t, 1, 6); say(t);
  t := s; Delete(t, 6, 100); say(t);
  t := s; Insert('Big ', t, 7); say(t);
  t := s; Insert('!', t, 100); say(t);
  say(UpperCase(s) + ' ' + LowerCase(s));
  say('[' + Trim('  pad  ') + ']');
  say(StringOfChar('*', 5));
  say(IntToStr(Length(s)) + ' ' + IntToStr(Length('')));
  say(IntToStr(StrToInt('123') + StrToInt('-45')) + ' ' + IntToStr(StrToIntDef('zz', 7)));
  say(IntToStr(StrToInt('$1F')));
  say(IntToHex(255, 4) + ' ' + IntToHex(-1, 8) + ' ' + IntToHex(4096, 1));
  t := 'abc'; t[2] := 'X'; say(t);
  SetLength(t, 2); say(t);
  if 'abc' < 'abd' then say('abc<abd');
  if 'ab' < 'abc' then say('ab<abc');
  if 'B' > 'a' then say('B>a') else say('B<=a');
end.
