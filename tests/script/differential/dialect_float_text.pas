// dialect: FloatToStr keeps 15 digits before it turns to an exponent, and turns at an
// exponent below -4, as Delphi does; Free Pascal turns sooner. It also folds
// constant reals at extended precision, so 0.1 + 0.2 = 0.3 holds there.
// engine: 10000000000 1.5E-5 123456789012345
// engine: not equal
// fpc: 1E10 0.000015 123456789012345
// fpc: equal
begin
  say(FloatToStr(1e10) + ' ' + FloatToStr(1.5e-5) + ' ' + FloatToStr(123456789012345.0));
  if 0.1 + 0.2 = 0.3 then say('equal') else say('not equal');
end.
