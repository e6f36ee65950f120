// The protector sets the label; the script sends the walker home once. The command line has
// no route, so the jump fails there and the script says why.
begin
  setlabel('backtohouse');
  if getlabel = 'backtohouse' then
  begin
    try
      jump(1);
    except
      say('no route: ' + ExceptionMessage);
    end;
    setlabel('');
  end;
  if getlabel = '' then
    say('label cleared');
end.
