procedure Fail(const m: string); begin raise Exception.Create(m); end;
procedure Cleanup; begin try Fail('in proc'); finally say('proc finally'); end; end;
var i: integer;
begin
  try Fail('one'); except say('caught ' + ExceptionMessage); end;
  try try Fail('two'); finally say('finally two'); end; except say('outer ' + ExceptionMessage); end;
  try Cleanup; except on E: Exception do say('E ' + E.Message); end;
  try
    try Fail('first'); except say('handling ' + ExceptionMessage); raise; end;
  except say('re-raised ' + ExceptionMessage); end;
  try
    try Fail('outer'); except
      try Fail('inner'); except say('nested ' + ExceptionMessage); end;
      say('still ' + ExceptionMessage);
    end;
  except say('not reached'); end;
  for i := 1 to 3 do
    try
      if i = 2 then continue;
      say('body ' + IntToStr(i));
    finally
      say('finally ' + IntToStr(i));
    end;
  try i := StrToInt('abc'); except say('bad number'); end;
  try i := 0; i := 10 div i; except on E: Exception do say('div: ' + E.Message); end;
end.
