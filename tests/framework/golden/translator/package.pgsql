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
CREATE OR REPLACE FUNCTION kxq_fit(v text, n int) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $kxq$ BEGIN IF length(v) > n THEN RAISE EXCEPTION USING ERRCODE = '22001', MESSAGE = format('value too long for type character varying(%s)', n); END IF; RETURN v; END $kxq$;
CREATE OR REPLACE FUNCTION PKG_T3_SETd_start
(
ad_start timestamp(0)
) RETURNS void AS
$BODY$
begin
perform set_config('PKG_T3.d_start',coalesce(((ad_start)::timestamp(0))::varchar, chr(1)),false);
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_SETsuma
(
asuma numeric
) RETURNS void AS
$BODY$
begin
perform set_config('PKG_T3.suma',coalesce(((asuma)::numeric(10,2))::varchar, chr(1)),false);
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_SETv
(
av numeric
) RETURNS void AS
$BODY$
begin
perform set_config('PKG_T3.v',coalesce((av)::varchar, chr(1)),false);
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_d_start
(
KXQ_RESULT INOUT timestamp(0), FakeParam INOUT numeric 
) AS
$BODY$
begin
BEGIN 
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.d_start', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.d_start', true), '')::timestamp(0), NULL) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := NULL;
RETURN ;
END;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_GETd_start
(
KXQ_RESULT INOUT timestamp(0), FakeParam INOUT numeric 
) AS
$BODY$
begin
BEGIN 
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.d_start', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.d_start', true), '')::timestamp(0), NULL) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := NULL;
RETURN ;
END;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_lbl
(
KXQ_RESULT INOUT varchar, FakeParam INOUT numeric 
) AS
$BODY$
begin
BEGIN 
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.lbl', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.lbl', true), '')::varchar(20), kxq_fit('none', 20)) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := kxq_fit('none', 20);
RETURN ;
END;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_GETlbl
(
KXQ_RESULT INOUT varchar, FakeParam INOUT numeric 
) AS
$BODY$
begin
BEGIN 
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.lbl', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.lbl', true), '')::varchar(20), kxq_fit('none', 20)) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := kxq_fit('none', 20);
RETURN ;
END;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_suma
(
KXQ_RESULT INOUT numeric, FakeParam INOUT numeric 
) AS
$BODY$
begin
BEGIN 
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.suma', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.suma', true), '')::numeric, (1.5)::numeric(10,2)) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := (1.5)::numeric(10,2);
RETURN ;
END;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_GETsuma
(
KXQ_RESULT INOUT numeric, FakeParam INOUT numeric 
) AS
$BODY$
begin
BEGIN 
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.suma', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.suma', true), '')::numeric, (1.5)::numeric(10,2)) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := (1.5)::numeric(10,2);
RETURN ;
END;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_v
(
KXQ_RESULT INOUT numeric, FakeParam INOUT numeric 
) AS
$BODY$
begin
BEGIN 
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.v', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.v', true), '')::numeric, 0) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := 0;
RETURN ;
END;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;



CREATE OR REPLACE FUNCTION PKG_T3_GETv
(
KXQ_RESULT INOUT numeric, FakeParam INOUT numeric 
) AS
$BODY$
begin
BEGIN 
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.v', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.v', true), '')::numeric, 0) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := 0;
RETURN ;
END;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;





CREATE OR REPLACE FUNCTION PKG_T3_fill(KXQ_Result INOUT numeric, FakeParam INOUT numeric) AS
$BODY$
#variable_conflict use_column
DECLARE
glb_v numeric;
begin
SELECT 5
INTO STRICT glb_v;
perform PKG_T3_Setv(glb_v);
KXQ_Result :=  (CASE WHEN current_setting('PKG_T3.v', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.v', true), '')::numeric, 0) END);
RETURN;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION PKG_T3_bump
(p_by IN numeric) RETURNS void AS
$BODY$
#variable_conflict use_column
begin
perform set_config('PKG_T3.suma',coalesce((((CASE WHEN current_setting('PKG_T3.suma', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.suma', true), '')::numeric, (1.5)::numeric(10,2)) END) + p_by)::numeric(10,2))::varchar, chr(1)),false);
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION PKG_T3_setlbl
(p  varchar) RETURNS void AS
$BODY$
#variable_conflict use_column
begin
perform set_config('PKG_T3.lbl',coalesce((kxq_fit(kxq_char(UPPER(kxq_char(p))), 20))::varchar, chr(1)),false);
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION PKG_T3_describe(KXQ_Result INOUT varchar, FakeParam INOUT numeric) AS
$BODY$
#variable_conflict use_column
begin
KXQ_Result :=  kxq_char(NULLIF(coalesce(kxq_char((CASE WHEN current_setting('PKG_T3.lbl', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.lbl', true), '')::varchar(20), kxq_fit('none', 20)) END)),'') || ':' || coalesce(kxq_char((CASE WHEN current_setting('PKG_T3.suma', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.suma', true), '')::numeric, (1.5)::numeric(10,2)) END)),''), ''));
RETURN;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;


