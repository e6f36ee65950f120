// keys: 114 115
// F3 makes a rune when there is mana for it, F4 eats; any other key does nothing.
const
  F3 = $72;
  F4 = $73;
  BlankRune = 2260;
var
  key: byte;
begin
  for key := F3 to F4 do
    if iskey(key) then
      case key of
        F3: if getmp >= 40 then say('adori vita vis') else say('no mana');
        F4: useitem(2695);
      end;
  if getmp > getmaxmp then alarm;
end.
