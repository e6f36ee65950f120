var s, t: string; i, n: integer;
begin
  s := ''; say('[' + s + ']' + IntToStr(Length(s)));
  s := 'abc'; Delete(s, 2, 1); say(s); Delete(s, 5, 1); say(s); Delete(s, 1, 10); say('[' + s + ']');
  s := 'abc'; Insert('XY', s, 1); say(s); Insert('!', s, 0); say(s);
  s := 'hello'; say(Copy(s, 2, 0) + '|' + Copy(s, 5, 1) + '|' + Copy(s, 6, 1) + '|');
  s := 'a,b,,c'; n := 0; for i := 1 to Length(s) do if s[i] = ',' then n := n + 1; say(IntToStr(n));
  t := 'Mixed Case 123'; say(UpperCase(t)); say(LowerCase(t));
  say('[' + Trim(#9' x '#13#10) + ']');
  say(IntToStr(Pos('', 'abc')) + ' ' + IntToStr(Pos('abc', 'ab')) + ' ' + IntToStr(Pos('c', 'abc')));
  s := 'x'; for i := 1 to 3 do s := s + s; say(IntToStr(Length(s)));
  say(StringOfChar('-', 0) + '|' + StringOfChar('ab'[2], 3));
  say(IntToStr(StrToIntDef('', -1)) + ' ' + IntToStr(StrToIntDef(' 12', -1)) + ' ' + IntToStr(StrToIntDef('0x10', -1)));
end.
