// Include and Exclude on a var parameter, a record field and a global from a routine;
// E.Message inside a routine.
type TFlags = set of 0..15; THolder = record flags: TFlags; end;
var g: TFlags; h: THolder; big: int64;
procedure Mark(var f: TFlags; n: integer); begin Include(f, n); Exclude(f, 0); end;
procedure MarkGlobal; begin Include(g, 7); end;
function Count(f: TFlags): integer; var k: integer; begin Result := 0; for k := 0 to 15 do if k in f then Inc(Result); end;
procedure Guarded; begin try raise Exception.Create('inside'); except on E: Exception do say('routine ' + E.Message); end; end;
begin
  g := [0, 1]; Mark(g, 3); say(IntToStr(Count(g)));
  MarkGlobal; if 7 in g then say('seven');
  h.flags := []; Include(h.flags, 2); Include(h.flags, 9); Mark(h.flags, 4); say(IntToStr(Count(h.flags)));
  big := 4294967295; say(IntToStr(Succ(big)) + ' ' + IntToStr(Pred(-big)));
  Guarded;
end.
