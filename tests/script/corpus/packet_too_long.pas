begin
  packet([1, 2, 3], 4);
end.
