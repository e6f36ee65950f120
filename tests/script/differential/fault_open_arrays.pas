// Open-array parameters: a value one is a copy; a var one takes a static array too.
var d: array of integer; s: array[1..3] of integer; i: integer;
procedure Poke(x: array of integer); begin x[0] := -1; end;
procedure Bump(var x: array of integer); var k: integer; begin for k := 0 to High(x) do x[k] := x[k] + 1; end;
function Total(x: array of integer): integer; var k: integer; begin Result := 0; for k := Low(x) to High(x) do Result := Result + x[k]; end;
begin
  SetLength(d, 2); d[0] := 5; d[1] := 6;
  Poke(d); say(IntToStr(d[0]));
  for i := 1 to 3 do s[i] := i;
  Poke(s); say(IntToStr(s[1]));
  Bump(s); say(IntToStr(s[1]) + IntToStr(s[2]) + IntToStr(s[3]));
  Bump(d); say(IntToStr(d[0]) + IntToStr(d[1]));
  say(IntToStr(Total(s)) + ' ' + IntToStr(Total(d)));
end.
