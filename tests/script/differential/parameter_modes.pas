procedure ByValue(x: integer; s: string); begin x := x + 1; s := s + '!'; say(IntToStr(x) + s); end;
procedure ByVar(var x: integer; var s: string); begin x := x + 1; s := s + '!'; end;
procedure ByConst(const x: integer; const s: string); begin say(IntToStr(x) + s); end;
procedure Swap(var a, b: integer); var t: integer; begin t := a; a := b; b := t; end;
function Twice(x: integer): integer; begin Result := x * 2; end;
var i, j: integer; s: string; arr: array[0..2] of integer;
begin
  i := 1; s := 'a';
  ByValue(i, s); say(IntToStr(i) + s);
  ByVar(i, s); say(IntToStr(i) + s);
  ByConst(i, s);
  j := 9; Swap(i, j); say(IntToStr(i) + ' ' + IntToStr(j));
  arr[1] := 5; Swap(arr[1], arr[2]); say(IntToStr(arr[1]) + IntToStr(arr[2]));
  say(IntToStr(Twice(Twice(3))));
end.
