// Reads the player's name from the client and builds messages from it.
var
  name, first: string;
  space: integer;
begin
  name := memreadstring($650000);
  space := Pos(' ', name);
  if space > 0 then
    first := Copy(name, 1, space - 1)
  else
    first := name;
  say(Format('hi %s, %d letters', [UpperCase(first), Length(first)]));
  say(LowerCase(Trim('  SHOUT  ')) + IntToStr(StrToIntDef('12x', -1)));
end.
