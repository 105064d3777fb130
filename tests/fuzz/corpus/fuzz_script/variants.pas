var R, V: Variant; b: Boolean; i: Int64;
begin
  V := Null; R := V + 1; b := VarIsNull(R) and VarIsEmpty(Empty);
  V := '5'; R := V + 1; V := 'a'; R := V + 'b'; V := 2.5; i := V; R := 7 / 2;
  R := (12 and 10) + (12 or 3) + (5 xor 1) + (1 shl 4) + (256 shr 4) + -(-1) + 3000000000 * 3;
  b := ('abc' < 'abd') and ('b' in ['a'..'c']) and (Null <> 1) and (1.5 > 1) and (True > False);
  ShowMessage(R);
end.
