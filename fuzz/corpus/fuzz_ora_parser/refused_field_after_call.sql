BEGIN
  x := t(1).f + TRIM(BOTH s);
END;
