BEGIN
  MERGE INTO m_target t USING m_source s ON (t.id = s.id)
  WHEN MATCHED THEN UPDATE SET t.a = s.a
  WHEN NOT MATCHED THEN INSERT (t.id, t.a) VALUES (s.id, 'new');
  MERGE INTO m_target t USING m_source s ON (t.id = s.id)
  WHEN NOT MATCHED THEN INSERT (t.id, t.a) VALUES (s.id, s.a)
  WHEN MATCHED THEN UPDATE SET t.a = 'lower case';
END;
