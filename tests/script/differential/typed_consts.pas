const
  Limit = 10;
  Name = 'exura';
  Half = 0.5;
  Big = Limit * 1000 + 1;
  Mask = $FF shl 8;
  Word1: integer = 42;
  Greeting: string = 'hi';
  Ratio: double = 1.25;
var n: integer = 3;
begin
  say(IntToStr(Limit) + Name + FloatToStr(Half) + IntToStr(Big));
  say(IntToStr(Mask));
  say(IntToStr(Word1 + n) + Greeting + FloatToStr(Ratio * 2));
  say(IntToStr(Length(Name)));
end.
