// Conditions of every shape: constants on either side, negation, chains, wide integers.
var a, b, n: integer; big: int64; c: char; s: string; ok: boolean;
begin
  a := 5; b := -3; big := 5000000000;
  if 3 < a then say('3<a'); if 10 > a then say('10>a'); if -3 = b then say('-3=b');
  if not (a <= 4) then say('not a<=4'); if not (a <> 5) then say('not a<>5');
  if (a > b) and not (b > a) or (a = 0) then say('chain');
  if big > 4000000000 then say('big'); if big < a then say('bad') else say('wide ok');
  if a >= 100000 then say('bad') else say('imm32');
  ok := a > 0; if ok = true then say('bool eq');
  ok := not (b >= 0); if ok then say('neg');
  n := 0; while (n < 10) and (n * n < 50) do n := n + 1; say(IntToStr(n));
  n := 10; while not (n <= 3) do n := n - 2; say(IntToStr(n));
  n := 0; repeat n := n + 1 until (n >= 4) or (n = 2); say(IntToStr(n));
  c := 'm'; if (c >= 'a') and (c <= 'z') then say('lower');
  s := 'abc'; if (s > 'abb') and (s < 'abd') then say('between');
  case a of 1..4: say('low'); 5: say('five'); end;
end.
