var a, b, c: string; i: integer;
begin
  a := 'hello'; b := a; b[1] := 'j'; say(a + ' ' + b);
  c := a; a := a + '!'; say(a + ' ' + c);
  a := ''; for i := 1 to 5 do a := a + IntToStr(i); say(a);
  a := 'x'; a := a + a + a; say(a);
  a := 'ab'; a := a + 'c' + a; say(a);
  say('it''s' + #33);
  b := 'abc'; if b = 'abc' then say('same'); if b <> 'abd' then say('differ');
  say(IntToStr(Ord(b[3])));
end.
