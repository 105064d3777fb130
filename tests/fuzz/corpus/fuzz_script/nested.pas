var R: Integer; a: array of Integer;
begin a := [0]; R := ((((1 + a[a[a[0]]])))) * -(-(2)); if True then if False then R := 1 else R := 2; begin begin R := R end end end.
