var
  hp: integer;
begin
  hp := gethp
  if hp < 100 then say('exura');
end.
