type TRow = array[1..3] of integer;
var a, b: TRow; m: array[0..1, 0..2] of integer; i, j: integer; s: string;
procedure Fill(x: TRow); begin x[1] := 99; say('inside ' + IntToStr(x[1])); end;
procedure FillVar(var x: TRow); begin x[1] := 77; end;
begin
  for i := 1 to 3 do a[i] := i * 10;
  b := a; b[2] := 0;
  say(IntToStr(a[2]) + ' ' + IntToStr(b[2]));
  Fill(a); say(IntToStr(a[1]));
  FillVar(a); say(IntToStr(a[1]));
  for i := 0 to 1 do for j := 0 to 2 do m[i, j] := i * 3 + j;
  s := ''; for i := 0 to 1 do for j := 0 to 2 do s := s + IntToStr(m[i][j]); say(s);
  say(IntToStr(Low(a)) + ' ' + IntToStr(High(a)) + ' ' + IntToStr(Length(a)));
end.
