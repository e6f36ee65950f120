type
  TColor = (Red, Green, Blue, Yellow);
  TColors = set of TColor;
  TSmall = set of 0..31;
var c: TColor; cs: TColors; s: TSmall; i: integer; t: string;
begin
  c := Green; say(IntToStr(Ord(c)));
  c := Succ(c); say(IntToStr(Ord(c)));
  c := Pred(Yellow); say(IntToStr(Ord(c)));
  cs := [Red, Blue];
  if Blue in cs then say('blue in');
  if not (Green in cs) then say('green out');
  Include(cs, Green); Exclude(cs, Red);
  t := ''; for c := Red to Yellow do if c in cs then t := t + IntToStr(Ord(c)); say(t);
  s := [1, 3..5, 10];
  s := s + [20] - [4];
  t := ''; for i := 0 to 31 do if i in s then t := t + IntToStr(i) + ' '; say(t);
  if [1, 3] <= s then say('subset');
  if s * [3, 10, 11] = [3, 10] then say('intersection');
  s := [1..10] - [5];
  t := ''; for i := 0 to 31 do if i in s then t := t + IntToStr(i); say(t);
  i := 7; if i in [1, 5..8] then say('in range');
  case c of Red: say('red'); Yellow: say('yellow'); else say('other'); end;
end.
