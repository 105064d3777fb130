procedure P; begin P; end;
var i: Integer; s: string;
begin
  try P; except end;
  try i := StrToInt('abc'); except end;
  try s := 'ab'; s := s[3]; except end;
  try i := Null; except end;
  while True do ;
end.
