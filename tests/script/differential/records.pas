type
  TPoint = record x, y: integer; end;
  TItem = record name: string; pos: TPoint; tags: array[0..1] of string; end;
var p, q: TPoint; a, b: TItem; list: array of TPoint;
function Make(x, y: integer): TPoint; begin Result.x := x; Result.y := y; end;
procedure Move(var p: TPoint; dx: integer); begin p.x := p.x + dx; end;
begin
  p.x := 1; p.y := 2; q := p; q.x := 10;
  say(IntToStr(p.x) + ',' + IntToStr(p.y) + ' ' + IntToStr(q.x));
  Move(p, 5); say(IntToStr(p.x));
  a.name := 'sword'; a.pos := Make(3, 4); a.tags[0] := 'sharp';
  b := a; b.name := 'axe'; b.pos.x := 9; b.tags[0] := 'heavy';
  say(a.name + ' ' + IntToStr(a.pos.x) + ' ' + a.tags[0]);
  say(b.name + ' ' + IntToStr(b.pos.x) + ' ' + b.tags[0]);
  SetLength(list, 2); list[1] := Make(7, 8); list[0] := list[1]; list[0].y := 0;
  say(IntToStr(list[1].y) + ' ' + IntToStr(list[0].y));
  say(IntToStr(Make(5, 6).y));
end.
