type
  TMonster = record name: string; hp: integer; loot: array of string; end;
var list: array of TMonster; m: TMonster; i, total: integer; s: string;
procedure Hurt(var x: TMonster; n: integer); begin x.hp := x.hp - n; end;
function Strongest(const l: array of TMonster): string; var k, best: integer;
begin best := 0; for k := 1 to High(l) do if l[k].hp > l[best].hp then best := k; Result := l[best].name; end;
begin
  SetLength(list, 3);
  list[0].name := 'rat'; list[0].hp := 20;
  list[1].name := 'troll'; list[1].hp := 50;
  list[2].name := 'orc'; list[2].hp := 70;
  SetLength(list[1].loot, 2); list[1].loot[0] := 'club'; list[1].loot[1] := 'meat';
  m := list[1]; m.hp := 1; m.loot[0] := 'shared';
  say(IntToStr(list[1].hp) + ' ' + list[1].loot[0]);
  Hurt(list[2], 30); say(IntToStr(list[2].hp));
  say(Strongest(list));
  total := 0; for i := 0 to High(list) do total := total + list[i].hp; say(IntToStr(total));
  s := ''; for i := 0 to High(list[1].loot) do s := s + list[1].loot[i] + ';'; say(s);
end.
