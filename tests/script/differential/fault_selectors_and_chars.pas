// What follows a call, a string element as a var Char, operators between set constructors.
type TPair = record a, b: integer; end;
function MakePair: TPair; begin Result.a := 3; Result.b := 4; end;
function Word1: string; begin Result := 'hello'; end;
procedure Up(var c: char); begin if (c >= 'a') and (c <= 'z') then c := Chr(Ord(c) - 32); end;
var s: string; i: integer;
begin
  s := 'abc';
  say(UpperCase(s)[1]);
  say(Word1[2] + Copy(Word1, 2, 3)[1]);
  say(IntToStr(MakePair.b) + IntToStr(MakePair().a));
  Up(s[2]); say(s);
  for i := 1 to Length(s) do Up(s[i]); say(s);
  s := ''; for i := 0 to 12 do if i in [1..10] - [5] then s := s + IntToStr(i); say(s);
  s := ''; for i := 0 to 12 do if i in [1, 2] + [11] then s := s + IntToStr(i); say(s);
  if [1, 2] * [2, 3] = [2] then say('meet');
end.
