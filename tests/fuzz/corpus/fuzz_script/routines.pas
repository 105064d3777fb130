var R: Integer; a, b: string;
function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1); end;
procedure Swap(var x, y: string); var t: string; begin t := x; x := y; y := t; end;
function F(a: Integer; b: Integer = 10): Integer; begin Result := a + b; end;
function G: Integer; forward;
function H(x: Integer): Integer; begin if x > 0 then Exit(x * 2); H := -1; end;
function G: Integer; begin G := 42; end;
function Sum(a: array of Integer): Integer; var i: Integer; begin Result := 0; for i := Low(a) to High(a) do Result := Result + a[i]; end;
begin a := '1'; b := '2'; Swap(a, b); R := Fact(10) + F(1) + F(1, 2) + G + H(3) + Sum([1, 2, 3]); end.
