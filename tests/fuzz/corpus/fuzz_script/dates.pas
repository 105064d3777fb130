var R: string; d: TDateTime; y, m, dd, h, n, s, z: Integer;
begin
  d := EncodeDate(2021, 5, 5) + EncodeTime(14, 3, 7, 45);
  R := FormatDateTime('d.m.yyyy hh:nn:ss.zzz ddd dddd mmm mmmm am/pm a/p ampm c t tt ddddd dddddd "x" ''y''', d);
  R := R + DateToStr(d) + TimeToStr(d) + DateTimeToStr(d) + DateToStr(Date) + TimeToStr(Now - Time);
  DecodeDate(d, y, m, dd); DecodeTime(d, h, n, s, z);
  R := R + IntToStr(Round(1.5) + Trunc(-2.5) + Abs(-3)) + VarToStr(Null) + VarToStr(d + 1);
end.
