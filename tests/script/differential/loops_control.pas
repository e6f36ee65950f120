var i, j, n: integer; s: string;
procedure Find(target: integer); var k: integer;
begin for k := 1 to 100 do if k * k >= target then begin say('found ' + IntToStr(k)); exit; end; say('none'); end;
begin
  s := ''; for i := 1 to 10 do begin if i mod 2 = 0 then continue; if i > 7 then break; s := s + IntToStr(i); end; say(s);
  s := ''; for i := 5 downto 1 do s := s + IntToStr(i); say(s);
  s := ''; for i := 3 to 1 do s := s + 'x'; say('[' + s + ']');
  n := 0; while n < 5 do n := n + 2; say(IntToStr(n));
  n := 0; repeat n := n + 3 until n > 10; say(IntToStr(n));
  n := 0; for i := 1 to 3 do for j := 1 to 3 do begin if j = 2 then break; n := n + 1; end; say(IntToStr(n));
  n := 0; while true do begin n := n + 1; if n = 4 then break; end; say(IntToStr(n));
  n := 0; repeat n := n + 1; if n < 3 then continue; until n >= 5; say(IntToStr(n));
  Find(50); Find(100000);
end.
