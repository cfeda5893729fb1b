BEGIN
  v_text := v_nr || '/' || v_an;
  v_text := 'Nr. ' || v_nr || ' din ' || v_data;
  IF v_nr IN (1, 2) AND v_an NOT IN (3) THEN
    v_nr := -v_nr;
  END IF;
  IF v_text NOT LIKE 'x%' OR v_nr NOT BETWEEN 1 AND 5 OR v_text IS NOT NULL THEN
    v_nr := CASE WHEN v_nr > 1 THEN 1 ELSE 2 END;
  END IF;
  v_nr := DECODE(v_an, 1, 10, 2, 20, 0);
END;
