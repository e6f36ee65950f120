begin
  if gethp < 50 then
    drinkpotion;
end.
