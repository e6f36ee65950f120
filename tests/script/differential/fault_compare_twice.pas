// A comparison against a small constant, compared again.
var a, n: integer; b: boolean;
begin
  a := 1;
  if a > 0 = true then say('gt');
  if a < 5 = true then say('lt');
  if a = 1 = true then say('eq');
  if a >= 1 = true then say('ge');
  if a <> 3 = true then say('ne');
  b := a > 0 = false; if b then say('bad') else say('ok');
  n := 0; repeat a := a + 1; n := n + 1 until a = 3 = true; say(IntToStr(n));
  while a < 6 = true do a := a + 1; say(IntToStr(a));
  if not (a > 100) then say('not');
  if (a > 0) and (a < 100) then say('and');
  if (a > 0) <> (a > 100) then say('differ');
end.
