var i: integer; c: cardinal; l: int64;
begin
  i := 1; say(IntToStr(i shl 31));
  i := -16; say(IntToStr(i shr 2));
  say(IntToStr(i shl 1));
  c := $80000000; say(IntToStr(c shr 31));
  l := 1; say(IntToStr(l shl 40));
  say(IntToStr($FF and $0F) + ' ' + IntToStr($F0 or $0F) + ' ' + IntToStr($FF xor $0F));
  say(IntToStr(not 0) + ' ' + IntToStr(not 5));
  i := 6; say(IntToStr(i and 3) + ' ' + IntToStr(i or 9) + ' ' + IntToStr(i xor 5));
end.
