// SetLength refuses a negative count; IntToHex pads to any width.
var a: array of integer; s: string; n: integer;
begin
  n := -1;
  try SetLength(a, n); say('no error'); except on E: Exception do say(E.Message); end;
  s := 'abc'; SetLength(s, n); say('[' + s + ']');
  say(IntToHex(255, 70));
  say(IntToStr(Length(IntToHex(1, 100))));
end.
