function Find(const s: string; c: char): integer; var i: integer;
begin Result := -1; for i := 1 to Length(s) do if s[i] = c then begin Result := i; exit; end; end;
function Safe(n: integer): string;
begin
  Result := 'none';
  try
    if n = 0 then exit;
    Result := IntToStr(100 div n);
  finally
    say('checked ' + IntToStr(n));
  end;
end;
procedure Loops; var i, j: integer;
begin
  for i := 1 to 3 do begin
    for j := 1 to 3 do begin if j = i then continue; if j > 2 then break; say(IntToStr(i) + IntToStr(j)); end;
  end;
end;
begin
  say(IntToStr(Find('hello', 'l')) + ' ' + IntToStr(Find('hello', 'z')));
  say('[' + Safe(0) + ']'); say('[' + Safe(4) + ']');
  Loops;
end.
