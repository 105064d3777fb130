var R, s: string; i: Integer; L: TStringList;
begin
  s := 'abc'; s[1] := 'X'; R := s + s[3] + #65 + #$42 + 'It''s' + Chr(67) + IntToStr(Ord('A'));
  R := Copy('abcdef', 2, 3) + IntToStr(Pos('cd', 'abcdef')) + IntToStr(Length('abc')) + UpperCase('ž') + LowerCase('AB') + Trim('  x  ');
  for i := 1 to 5 do R := R + IntToStr(i);
  L := TStringList.Create;
  try L.Add('b'); L.Add('a'); L.Sort; L.Insert(0, 'c'); L[1] := L[1] + '!'; L.Delete(2);
    R := L.Text + IntToStr(L.Count) + IntToStr(L.IndexOf('B')) + L.Strings[0]; L.CommaText := 'x,"y z"'; L.Text := 'a'#13#10'b';
  finally L.Free; end;
end.
