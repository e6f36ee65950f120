// Format rounds halves away from zero; %e's precision counts significant digits.
begin
  say(Format('%.0f %.0f %.2f %.2f %.1f', [2.5, 0.5, 0.125, 0.375, 0.05]));
  say(Format('%.3e %.2e %.6e', [12345.678, 0.000123, 2.0]));
  say(Format('%8.3f|%-9.1e|', [-1.0005, 12.25]));
end.
