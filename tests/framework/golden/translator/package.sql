CREATE OR REPLACE PACKAGE pkg_t3 IS
  v NUMBER := 0;
  suma NUMBER(10,2) := 1.5;
  lbl VARCHAR2(20) := 'none';
  d_start DATE;
  FUNCTION fill RETURN NUMBER;
  PROCEDURE bump(p_by IN NUMBER);
  PROCEDURE setlbl(p VARCHAR2);
END pkg_t3;
/
CREATE OR REPLACE PACKAGE BODY pkg_t3 IS
  FUNCTION fill RETURN NUMBER IS
  BEGIN
    SELECT 5 INTO v FROM DUAL;
    RETURN v;
  END;
  PROCEDURE bump(p_by IN NUMBER) IS
  BEGIN
    suma := suma + p_by;
  END;
  PROCEDURE setlbl(p VARCHAR2) IS
  BEGIN
    lbl := UPPER(p);
  END;
  FUNCTION describe RETURN VARCHAR2 IS
  BEGIN
    RETURN lbl || ':' || suma;
  END;
END pkg_t3;
