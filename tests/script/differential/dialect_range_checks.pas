// dialect: the engine always checks indexes and names the one that failed; Free Pascal
// checks them under {$R+} and raises its own message.
// engine: Index out of range (4)
// engine: Index out of range (0)
// fpc: Range check error
// fpc: Range check error
{$R+}
var a: array[1..3] of integer; d: array of integer; i: integer;
begin
  i := 4;
  try a[i] := 1; say('no check'); except on E: Exception do say(E.Message); end;
  i := 0;
  try d[i] := 1; say('no check'); except on E: Exception do say(E.Message); end;
end.
