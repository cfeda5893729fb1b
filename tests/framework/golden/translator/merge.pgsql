CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v numeric) RETURNS anyelement LANGUAGE plpgsql STABLE AS $kxq$ BEGIN IF (SELECT typcategory FROM pg_type WHERE oid = pg_typeof(target)) = 'S' THEN RETURN kxq_char(v); END IF; RETURN v; END $kxq$;
CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v smallint) RETURNS smallint LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v text) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_char(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT regexp_replace(CASE WHEN strpos(v::text, '.') > 0 THEN rtrim(rtrim(v::text, '0'), '.') ELSE v::text END, '^(-?)0\.', '\1.') $kxq$;
CREATE OR REPLACE FUNCTION kxq_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT NULLIF(v, '') $kxq$;
CREATE OR REPLACE FUNCTION kxq_char(v timestamp) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $kxq$ BEGIN IF v IS NULL THEN RETURN NULL; END IF; RAISE EXCEPTION 'conversie implicita in text a unei valori % de tip Oracle necunoscut (DATE sau TIMESTAMP): scrieti TO_CHAR cu format', v USING ERRCODE = '22007'; END $kxq$;
CREATE OR REPLACE FUNCTION kxq_char(v bpchar) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT CASE WHEN v IS NOT NULL THEN concat(v) END $kxq$;
BEGIN 
FOR s IN ( SELECT * FROM m_source s) LOOP
UPDATE  m_target t
 SET a = kxq_into((NULL::m_target).a, s.a)
WHERE
 t.id = s.id;
IF NOT FOUND THEN  
  INSERT INTO M_TARGET AS T
 (id, a) VALUES (kxq_into((NULL::m_target).id, s.id), 'new') ;
END IF;  
END LOOP;
FOR s IN ( SELECT * FROM m_source s) LOOP
UPDATE  m_target t
 SET a = 'lower case'
WHERE
 t.id = s.id;
IF NOT FOUND THEN  
  INSERT INTO M_TARGET AS T
 (id, a) VALUES (kxq_into((NULL::m_target).id, s.id), kxq_into((NULL::m_target).a, s.a)) ;
END IF;  
END LOOP;
END; 
