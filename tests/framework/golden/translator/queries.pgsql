BEGIN 
SELECT 1
INTO STRICT v_nr;
SELECT COUNT(*)
INTO STRICT v_nr
FROM (
SELECT * 
FROM pg_class
  limit 10
) PG_CLASS;
SELECT relname
INTO STRICT v_text
FROM pg_class
WHERE 
  relkind = 'r'
  limit 1;
SELECT MAX(relname)
INTO STRICT v_text
FROM (
SELECT relkind, relname
FROM pg_class
WHERE 
   relkind = 'r'
) A_PG
GROUP BY 
  relkind
HAVING 
   COUNT(*) > 0
ORDER BY 
  1 ;
SELECT COUNT(*)
INTO STRICT v_nr
FROM (
SELECT relname
FROM pg_class
EXCEPT
SELECT relname
FROM pg_class
WHERE 
   relkind = 'r'
) B_PG;
END; 
