MERGE INTO doc d
USING (SELECT id, total FROM doc_new) n ON (d.id = n.id)
WHEN MATCHED THEN UPDATE SET d.total = n.total WHERE d.locked = 0 DELETE WHERE d.total = 0
WHEN NOT MATCHED THEN INSERT (d.id, d.total) VALUES (n.id, n.total);
SELECT ROW_NUMBER() OVER (PARTITION BY g ORDER BY d DESC ROWS BETWEEN 2 PRECEDING AND CURRENT ROW),
       MAX(a) KEEP (DENSE_RANK LAST ORDER BY d) OVER (PARTITION BY g)
  INTO v, w FROM t;
x := q'[it's]' || Nq'{a}b}' || N'c' || q'!d!';
