var R: string;
begin
  R := #4294967361 + #$100000041;
end.
