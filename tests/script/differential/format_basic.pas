begin
  say(Format('%d|%5d|%-5d|%.3d', [42, 42, 42, 7]));
  say(Format('%s|%10s|%-6s|', ['ab', 'right', 'left']));
  say(Format('%x|%4x|%.4x', [255, 255, 10]));
  say(Format('%d%%', [50]));
  say(Format('%1:s %0:s', ['world', 'hello']));
  say(Format('%u', [-1]));
  say(Format('%s=%d', ['n', -5]));
end.
