var R: string;
begin
  try raise Exception.Create('boom'); except on E: Exception do R := E.Message; end;
  try try raise Exception.CreateFmt('n=%d', [3]); except on E: EOther do R := 'x'; else raise; end; except R := R + '!'; end;
  try try R := IntToStr(1 div 0); finally R := R + 'fin'; end; except on E: Exception do R := R + E.ClassName; end;
end.
