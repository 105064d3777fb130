var R: string;
begin
  R := Format('%d|%5d|%-5d|%.3d|%x|%u|%s|%.2s|%6s|%f|%.1f|%n|%e|%g|%m|%%|%1:s %0:s|%*d|%.*f',
    [5, 42, 42, 7, 255, 7, 'abc', 'abc', 'ab', 1.5, 2.25, 1234567.891, 1234.5, 0.5, 1234.5, 'a', 'b', 4, 7, 1, 0.25]);
  R := FloatToStr(1.5) + FloatToStr(1e20) + FloatToStr(StrToFloat('1,25')) + IntToStr(StrToInt('$FF'));
end.
