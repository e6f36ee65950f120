// Moves 100 gold from backpack slot 0 to the arrow slot with a hand-built message
// (0x78 move: from container 0x40 slot 0, to slot 10, count 100).
var
  buf: array[0..16] of byte;
  item: integer;
begin
  item := 2148;
  buf[0] := $79;              // wire opcode plus one
  buf[1] := $FF; buf[2] := $FF;
  buf[3] := $40; buf[4] := 0;
  buf[5] := 0;
  buf[6] := LongToByte(item, 1);
  buf[7] := LongToByte(item, 2);
  buf[8] := 0;
  buf[9] := $FF; buf[10] := $FF;
  buf[11] := 10; buf[12] := 0;
  buf[13] := 0;
  buf[14] := 100;
  packet(buf, 15);
  packet([$15], 1);
end.
