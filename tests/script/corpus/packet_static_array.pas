// The documented form: a static array handed to packet, many times in one run.
var
  buf: array[0..14] of byte;
  i: integer;
begin
  buf[0] := $97; buf[1] := 1; buf[2] := 2; buf[3] := 3;
  for i := 1 to 6 do
  begin
    buf[3] := i;
    packet(buf, 15);
  end;
end.
