type R = record a: array of R; s: string; n: array[1..2] of integer; end;
var r, q: R; i: integer;
begin for i := 1 to 50 do begin SetLength(r.a, i); r.a[i-1] := r; r.s := r.s + 'x'; end; q := r; q.n[1] := 5; end.