type TDay = (Mon, Tue, Wed, Thu, Fri);
var d: TDay; days: set of TDay; i: integer; c: char; t: string;
begin
  d := Mon; d := Succ(d); d := Succ(d); say(IntToStr(Ord(d)));
  d := Pred(d); say(IntToStr(Ord(d)));
  i := 10; say(IntToStr(Succ(i)) + ' ' + IntToStr(Pred(i)));
  c := 'b'; say(Succ(c) + Pred(c));
  days := [];
  Include(days, Mon); Include(days, Fri); Include(days, Mon);
  Exclude(days, Tue); Exclude(days, Fri);
  t := ''; for d := Mon to Fri do if d in days then t := t + IntToStr(Ord(d)); say(t);
  if Succ(false) then say('succ false');
end.
