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
CREATE OR REPLACE FUNCTION kxq_char(v timestamptz) RETURNS text LANGUAGE plpgsql STABLE AS $kxq$ BEGIN RETURN kxq_timestamp_tz_text(v); END $kxq$;
CREATE OR REPLACE FUNCTION kxq_nls_date() RETURNS text[] LANGUAGE plpgsql STABLE AS $kxq$ DECLARE f text := upper(btrim(coalesce(NULLIF(current_setting('kxq.nls_date_format', true), ''), 'DD-MON-RR'))); d text := regexp_replace(f, ' HH24:MI:SS$', ''); r text[]; BEGIN r := CASE d WHEN 'DD-MON-RR' THEN ARRAY['DD-MON-YY', '(\d{2})-([A-Z]{3})-(\d{2}|\d{4})', 'DMR'] WHEN 'DD-MON-YYYY' THEN ARRAY[d, '(\d{2})-([A-Z]{3})-(\d{4})', 'DMY'] WHEN 'DD.MM.YYYY' THEN ARRAY[d, '(\d{2})\.(\d{2})\.(\d{4})', 'DMY'] WHEN 'DD/MM/YYYY' THEN ARRAY[d, '(\d{2})/(\d{2})/(\d{4})', 'DMY'] WHEN 'YYYY-MM-DD' THEN ARRAY[d, '(\d{4})-(\d{2})-(\d{2})', 'YMD'] END; IF r IS NULL THEN RAISE EXCEPTION 'NLS_DATE_FORMAT % fara corespondent', f USING ERRCODE = '22023'; END IF; IF d <> f THEN r[1] := r[1] || ' HH24:MI:SS'; r[2] := r[2] || ' (\d{2}):(\d{2}):(\d{2})'; END IF; r[2] := '^' || r[2] || '$'; RETURN r || f; END $kxq$;
CREATE OR REPLACE FUNCTION kxq_nls_stamp(f text, what text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $kxq$ DECLARE r text := CASE f WHEN 'DD-MON-RR HH.MI.SSXFF AM' THEN 'DD-MON-YY HH12.MI.SS.US AM' WHEN 'YYYY-MM-DD HH24:MI:SS' THEN 'YYYY-MM-DD HH24:MI:SS' WHEN 'YYYY-MM-DD HH24:MI:SSXFF' THEN 'YYYY-MM-DD HH24:MI:SS.US' WHEN 'YYYY-MM-DD HH24:MI:SS.FF' THEN 'YYYY-MM-DD HH24:MI:SS.US' WHEN 'DD.MM.YYYY HH24:MI:SSXFF' THEN 'DD.MM.YYYY HH24:MI:SS.US' END; BEGIN IF r IS NULL THEN RAISE EXCEPTION '% % fara corespondent', what, f USING ERRCODE = '22023'; END IF; RETURN r; END $kxq$;
CREATE OR REPLACE FUNCTION kxq_nls_timestamp() RETURNS text LANGUAGE sql STABLE AS $kxq$ SELECT kxq_nls_stamp(upper(btrim(coalesce(NULLIF(current_setting('kxq.nls_timestamp_format', true), ''), 'DD-MON-RR HH.MI.SSXFF AM'))), 'NLS_TIMESTAMP_FORMAT') $kxq$;
CREATE OR REPLACE FUNCTION kxq_nls_timestamp_tz() RETURNS text LANGUAGE plpgsql STABLE AS $kxq$ DECLARE f text := upper(btrim(coalesce(NULLIF(current_setting('kxq.nls_timestamp_tz_format', true), ''), 'DD-MON-RR HH.MI.SSXFF AM TZR'))); z text[] := regexp_match(f, '^(.*) (TZR|TZH:TZM)$'); BEGIN IF z IS NULL THEN RAISE EXCEPTION 'NLS_TIMESTAMP_TZ_FORMAT % fara corespondent', f USING ERRCODE = '22023'; END IF; RETURN kxq_nls_stamp(z[1], 'NLS_TIMESTAMP_TZ_FORMAT') || ' TZH:TZM'; END $kxq$;
CREATE OR REPLACE FUNCTION kxq_nls_digits(p text, d int) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT replace(p, '.US', CASE WHEN d BETWEEN 1 AND 6 THEN '.FF' || d ELSE '.US' || repeat('0', d - 6) END) $kxq$;
CREATE OR REPLACE FUNCTION kxq_timestamp_tz_text(v timestamptz, d int) RETURNS text LANGUAGE sql STABLE AS $kxq$ SELECT to_char(v, kxq_nls_digits(kxq_nls_timestamp_tz(), d)) $kxq$;
CREATE OR REPLACE FUNCTION kxq_timestamp_tz_text(v timestamptz) RETURNS text LANGUAGE sql STABLE AS $kxq$ SELECT kxq_timestamp_tz_text(v, 6) $kxq$;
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
