BEGIN
  SELECT 1 INTO v_nr FROM DUAL;
  SELECT COUNT(*) INTO v_nr FROM pg_class WHERE ROWNUM <= 10;
  SELECT relname INTO v_text FROM pg_class WHERE relkind = 'r' AND ROWNUM = 1;
  SELECT MAX(relname) INTO v_text FROM (SELECT relkind, relname FROM pg_class WHERE relkind = 'r') GROUP BY relkind HAVING COUNT(*) > 0 ORDER BY 1;
  SELECT COUNT(*) INTO v_nr FROM (SELECT relname FROM pg_class MINUS SELECT relname FROM pg_class WHERE relkind = 'r');
END;
