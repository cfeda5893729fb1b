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
CREATE OR REPLACE FUNCTION kxq_num(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v smallint) RETURNS smallint LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT (CASE WHEN v ~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN v ELSE 'invalid number: ' || v END)::numeric $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT a + b $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a timestamp, b numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $kxq$ SELECT (a + b * interval '1 day')::timestamp(0) $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a numeric, b timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $kxq$ SELECT (b + a * interval '1 day')::timestamp(0) $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a text, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT kxq_num(a) + b $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a numeric, b text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT a + kxq_num(b) $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a text, b text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT kxq_num(a) + kxq_num(b) $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a timestamp, b text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $kxq$ SELECT (a + kxq_num(b) * interval '1 day')::timestamp(0) $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a timestamptz, b numeric) RETURNS timestamp LANGUAGE sql STABLE AS $kxq$ SELECT (a::timestamp + b * interval '1 day')::timestamp(0) $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a numeric, b timestamptz) RETURNS timestamp LANGUAGE sql STABLE AS $kxq$ SELECT (b::timestamp + a * interval '1 day')::timestamp(0) $kxq$;
CREATE OR REPLACE FUNCTION kxq_add(a timestamptz, b text) RETURNS timestamp LANGUAGE sql STABLE AS $kxq$ SELECT (a::timestamp + kxq_num(b) * interval '1 day')::timestamp(0) $kxq$;


CREATE OR REPLACE FUNCTION f_zero(KXQ_Result INOUT numeric, FakeParam INOUT numeric) AS
$BODY$
#variable_conflict use_column
begin
KXQ_Result :=  42;
RETURN;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION f_def(KXQ_Result INOUT varchar,p1 INOUT numeric,p2 INOUT varchar default 'x',p3 INOUT numeric default NULL) AS
$BODY$
#variable_conflict use_column
begin
KXQ_Result :=  kxq_char(NULLIF(coalesce(kxq_char(p2),'') || coalesce(kxq_char(p1),'') || coalesce(kxq_char(p3),''), ''));
RETURN;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION p_out
(p INOUT numeric, FakeParam INOUT numeric) AS
$BODY$
#variable_conflict use_column
begin
p := 7;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION p_twice
(a INOUT numeric,b INOUT numeric) AS
$BODY$
#variable_conflict use_column
begin
b := a * 2;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION f_caller(KXQ_Result INOUT numeric, FakeParam INOUT numeric) AS
$BODY$
#variable_conflict use_column
DECLARE
v numeric;
begin
SELECT kxq_out.b INTO v FROM p_twice(21, v) AS kxq_out;
KXQ_Result :=  v;
RETURN;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION p_void
(a IN numeric) RETURNS void AS
$BODY$
#variable_conflict use_column
begin
INSERT INTO t3_log
(
a
)
VALUES
(
kxq_into((NULL::t3_log).a, a)
);
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION f_fallback(KXQ_Result INOUT varchar, FakeParam INOUT numeric) AS
$BODY$
#variable_conflict use_column
DECLARE
v varchar(10);
begin
SELECT 'a'
INTO STRICT v
FROM t3_log
WHERE 
   1 = 0;
KXQ_Result :=  kxq_char(v);
RETURN;
EXCEPTION WHEN NO_DATA_FOUND THEN
KXQ_Result :=  'fallback';
RETURN;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION f_sum(KXQ_Result INOUT numeric, FakeParam INOUT numeric) AS
$BODY$
#variable_conflict use_column
DECLARE
R RECORD;
s numeric := 0;
begin
FOR r IN 
(
SELECT a
FROM t3_log
)
LOOP
s := kxq_add(s, r.a);
END LOOP;
KXQ_Result :=  s;
RETURN;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;


CREATE OR REPLACE VIEW v_t3 AS 
SELECT a
FROM t3_log
  limit 2;
