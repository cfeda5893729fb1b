CREATE OR REPLACE PACKAGE BODY pkg_demo IS
  g_count NUMBER(10) := 0;
  c_max CONSTANT PLS_INTEGER := 9;
  FUNCTION f(p_id IN NUMBER, p_name OUT VARCHAR2) RETURN NUMBER IS
    v NUMBER;
    CURSOR c IS SELECT id FROM t WHERE a = p_id;
  BEGIN
    FOR r IN (SELECT id, name FROM t WHERE id > 0 ORDER BY name) LOOP
      v := NVL(r.id, 0) + DECODE(r.name, NULL, 1, 2);
    END LOOP;
    IF v BETWEEN 1 AND 10 AND p_name NOT LIKE 'x%' THEN
      UPDATE t SET a = v WHERE id = p_id;
    ELSIF v IS NULL THEN
      DELETE FROM t WHERE id IN (1, 2);
    ELSE
      INSERT INTO t (id, a) VALUES (p_id, -v);
    END IF;
    RETURN v;
  EXCEPTION
    WHEN NO_DATA_FOUND THEN
      RAISE;
  END f;
END pkg_demo;
