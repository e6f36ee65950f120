// dialect: the engine's error texts are its own; Free Pascal names its exception classes.
// engine: Division by zero
// engine: "abc" is an invalid integer
// fpc: Division by zero
// fpc: "abc" is an invalid integer
var i: integer;
begin
  try i := 0; i := 1 div i; except on E: Exception do say(E.Message); end;
  try i := StrToInt('abc'); except on E: Exception do say(E.Message); end;
end.
