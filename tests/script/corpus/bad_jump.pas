begin
  say('before');
  jump(5);
  say('after');
end.
