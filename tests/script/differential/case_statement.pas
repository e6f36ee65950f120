var i: integer; s: string; c: char;
begin
  for i := 0 to 12 do begin
    case i of
      0: s := 'zero';
      1, 2: s := 'small';
      3..5: s := 'medium';
      10..11, 7: s := 'picked';
    else
      s := 'other';
    end;
    say(IntToStr(i) + ' ' + s);
  end;
  c := 'x';
  case c of 'a'..'m': say('first half'); 'n'..'z': say('second half'); end;
  case 100000 of 100000: say('big label'); end;
  case -5 of -10..-1: say('negative'); end;
end.
