var R: string; L: TStringList; i: Integer; V: Variant; d: TDateTime;
begin
  try R := Format('%*d|%-*s|%.*f|%2:s', [3, 7, 5, 'ab', 2, 1.5]); except end;
  try R := Format('%4294967297:s %2147483647d', [1]); except end;
  R := #$FFFF + #65;
  try for i := 1 to 30 do R := R + R; except end;
  try V := 1; for i := 1 to 300 do V := [V]; except end;
  try i := 100000; V := [1..i]; except end;
  L := TStringList.Create;
  try for i := 1 to 10 do L.Add(R); R := L.Text + L.CommaText; except end;
  try d := 1e300; R := FormatDateTime('yyyy', d); except on E: EConvertError do R := E.Message; end;
  try R := DateToStr(1e308 * 10) + IntToStr(Round(1e300)); except end;
  try R := DateTimeToStr(EncodeDate(4294969296, 1, 1)); except end;
end.
