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
CREATE OR REPLACE FUNCTION kxq_date_text(v timestamp) RETURNS text LANGUAGE sql STABLE AS $kxq$ SELECT to_char(v, (kxq_nls_date())[1]) $kxq$;
CREATE OR REPLACE FUNCTION kxq_timestamp_tz_text(v timestamptz, d int) RETURNS text LANGUAGE sql STABLE AS $kxq$ SELECT to_char(v, kxq_nls_digits(kxq_nls_timestamp_tz(), d)) $kxq$;
CREATE OR REPLACE FUNCTION kxq_timestamp_tz_text(v timestamptz) RETURNS text LANGUAGE sql STABLE AS $kxq$ SELECT kxq_timestamp_tz_text(v, 6) $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v smallint) RETURNS smallint LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT (CASE WHEN v ~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN v ELSE 'invalid number: ' || v END)::numeric $kxq$;
BEGIN 
v_text := NULLIF(coalesce(kxq_char(v_nr),'') || '/' || coalesce(kxq_char(v_an),''), '');
v_text := NULLIF('Nr. ' || coalesce(kxq_char(v_nr),'') || ' din ' || coalesce(kxq_date_text(v_data),''), '');
IF kxq_num(v_nr) IN (1, 2) AND kxq_num(v_an) NOT IN (3)
THEN  
v_nr := -  v_nr;
END IF;
IF v_text NOT LIKE 'x%' ESCAPE '' OR kxq_num(v_nr) NOT BETWEEN 1 AND 5 OR v_text IS NOT NULL 
THEN  
v_nr := CASE 
 WHEN  kxq_num(v_nr) > 1 THEN 1
 ELSE 2
 END ;
END IF;
v_nr := CASE WHEN kxq_num(v_an) IS NOT DISTINCT FROM 1 THEN 10 WHEN kxq_num(v_an) IS NOT DISTINCT FROM 2 THEN 20 ELSE 0 END;
END; 
