// Heals with a spell below 60 per cent, with a potion below 30 per cent.
const
  SpellAt = 60;
  PotionAt = 30;
  HealthPotion = 266;
var
  percent: integer;
begin
  percent := gethp * 100 div getmaxhp;
  if percent < PotionAt then
    usewith(HealthPotion, playerx, playery, playerz)
  else if percent < SpellAt then
    say('exura vita')
  else
    say('hp ' + IntToStr(percent) + '%');
end.
