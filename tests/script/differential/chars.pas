var c: char; s: string; i: integer;
begin
  c := 'A'; say(c); say(IntToStr(Ord(c)));
  c := Chr(Ord(c) + 2); say(c);
  s := ''; for c := 'a' to 'e' do s := s + c; say(s);
  c := #65; say(c + #66 + 'C');
  if 'a' < 'b' then say('a<b');
  s := 'hello'; c := s[1]; say(UpperCase(c));
  for i := Length(s) downto 1 do c := s[i]; say(c);
  say(IntToStr(Ord(Succ('a'))) + ' ' + Pred('z'));
  s := 'x'; s := s + c; say(s);
end.
