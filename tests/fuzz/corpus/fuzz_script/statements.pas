program Seeds;
const Base = 10; Typed: Double = 2.5;
type TColor = (cRed, cGreen, cBlue); TNum = Integer;
var R: Variant; i, n: Integer; s: string; c: TColor; d: TDateTime; b: Boolean;
begin
  R := 0;
  for i := 1 to 10 do R := R + i;
  for i := 3 downto 1 do s := s + IntToStr(i);
  while R < 100 do R := R * 2;
  repeat n := n + 1 until n >= 3;
  case n of 1..2: s := 'low'; 3, 4: s := 'mid'; else s := 'high'; end;
  if (n > 2) and not (s = 'x') or (n mod 2 = 1) xor True then b := True else if n = 0 then b := False else b := n in [1, 3, 5];
  c := cBlue; R := Base * Ord(c) + Typed;
  for i := 1 to 100 do begin if i mod 2 = 0 then continue; if i > 7 then break; end;
end.
