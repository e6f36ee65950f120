function Fib(n: integer): integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;
function Fact(n: int64): int64; begin if n <= 1 then Fact := 1 else Fact := n * Fact(n - 1); end;
function IsOdd(n: integer): boolean; forward;
function IsEven(n: integer): boolean; begin if n = 0 then Result := true else Result := IsOdd(n - 1); end;
function IsOdd(n: integer): boolean; begin if n = 0 then Result := false else Result := IsEven(n - 1); end;
function Gcd(a, b: integer): integer; begin if b = 0 then Result := a else Result := Gcd(b, a mod b); end;
begin
  say(IntToStr(Fib(20)));
  say(IntToStr(Fact(20)));
  if IsEven(10) then say('10 even');
  if IsOdd(7) then say('7 odd');
  say(IntToStr(Gcd(84, 36)));
end.
