var calls: integer;
function t(n: integer): boolean; begin calls := calls + 1; say('t' + IntToStr(n)); Result := true; end;
function f(n: integer): boolean; begin calls := calls + 1; say('f' + IntToStr(n)); Result := false; end;
var b: boolean;
begin
  b := f(1) and t(2); if b then say('yes') else say('no');
  b := t(3) or f(4); if b then say('yes') else say('no');
  b := f(5) or t(6); if b then say('yes') else say('no');
  b := t(7) and f(8); if b then say('yes') else say('no');
  if not f(9) and t(10) then say('both');
  b := true xor false; if b then say('xor');
  if (1 < 2) = (3 < 4) then say('equal comparisons');
  if true > false then say('true > false');
  say(IntToStr(calls));
  say(IntToStr(Ord(true)) + IntToStr(Ord(false)));
end.
