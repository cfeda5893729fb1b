BEGIN 
FOR s IN ( SELECT * FROM m_source s) LOOP
UPDATE  m_target t
 SET a = s.a
WHERE
 t.id = s.id;
IF NOT FOUND THEN  
  INSERT INTO M_TARGET AS T
 (id, a) VALUES (s.id, 'new') ;
END IF;  
END LOOP;
FOR s IN ( SELECT * FROM m_source s) LOOP
UPDATE  m_target t
 SET a = 'lower case'
WHERE
 t.id = s.id;
IF NOT FOUND THEN  
  INSERT INTO M_TARGET AS T
 (id, a) VALUES (s.id, s.a) ;
END IF;  
END LOOP;
END; 
