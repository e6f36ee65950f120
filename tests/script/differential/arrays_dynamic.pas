var a, b: array of integer; i: integer; s: string; names: array of string;
procedure Change(x: array of integer); begin x[0] := 500; say('copy ' + IntToStr(x[0])); end;
procedure ChangeVar(var x: array of integer); begin x[0] := 600; end;
function Sum(const x: array of integer): integer; var k: integer; begin Result := 0; for k := 0 to High(x) do Result := Result + x[k]; end;
begin
  SetLength(a, 3); for i := 0 to 2 do a[i] := i + 1;
  b := a; b[0] := 100;
  say(IntToStr(a[0]) + ' ' + IntToStr(b[0]));
  Change(a); say(IntToStr(a[0]));
  ChangeVar(a); say(IntToStr(a[0]));
  say(IntToStr(Sum(a)) + ' ' + IntToStr(Length(a)) + ' ' + IntToStr(High(a)));
  SetLength(a, 5); say(IntToStr(a[4]) + ' ' + IntToStr(Length(a)));
  SetLength(a, 1); say(IntToStr(Length(a)));
  SetLength(names, 2); names[0] := 'x'; names[1] := names[0] + 'y'; say(names[1]);
  s := ''; for i := 0 to High(names) do s := s + names[i]; say(s);
  a := nil; say(IntToStr(Length(a)));
end.
