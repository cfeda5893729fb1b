CREATE OR REPLACE FUNCTION kxq_char(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT regexp_replace(CASE WHEN strpos(v::text, '.') > 0 THEN rtrim(rtrim(v::text, '0'), '.') ELSE v::text END, '^(-?)0\.', '\1.') $kxq$;
CREATE OR REPLACE FUNCTION kxq_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT NULLIF(v, '') $kxq$;
CREATE OR REPLACE FUNCTION kxq_char(v timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v::text $kxq$;
CREATE OR REPLACE FUNCTION PKG_T3_SETd_start
(
ad_start timestamp(0)
) RETURNS void AS
$BODY$
begin
perform set_config('PKG_T3.d_start',coalesce((ad_start)::varchar, chr(1)),false);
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
perform set_config('PKG_T3.suma',coalesce((asuma)::varchar, chr(1)),false);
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
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.lbl', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.lbl', true), '')::varchar, 'none') END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := 'none';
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
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.lbl', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.lbl', true), '')::varchar, 'none') END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := 'none';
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
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.suma', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.suma', true), '')::numeric, 1.5) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := 1.5;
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
  KXQ_Result := (CASE WHEN current_setting('PKG_T3.suma', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.suma', true), '')::numeric, 1.5) END);
  RETURN ;
  EXCEPTION WHEN undefined_object THEN
KXQ_Result := 1.5;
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
begin
perform set_config('PKG_T3.suma',coalesce(((CASE WHEN current_setting('PKG_T3.suma', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.suma', true), '')::numeric, 1.5) END) + p_by)::varchar, chr(1)),false);
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION PKG_T3_setlbl
(p  varchar) RETURNS void AS
$BODY$
begin
perform set_config('PKG_T3.lbl',coalesce((kxq_char(UPPER(kxq_char(p))))::varchar, chr(1)),false);
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;




CREATE OR REPLACE FUNCTION PKG_T3_describe(KXQ_Result INOUT varchar, FakeParam INOUT numeric) AS
$BODY$
begin
KXQ_Result :=  kxq_char(NULLIF(coalesce(kxq_char((CASE WHEN current_setting('PKG_T3.lbl', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.lbl', true), '')::varchar, 'none') END)),'') || ':' || coalesce(kxq_char((CASE WHEN current_setting('PKG_T3.suma', true) = chr(1) THEN NULL ELSE COALESCE(NULLIF(current_setting('PKG_T3.suma', true), '')::numeric, 1.5) END)),''), ''));
RETURN;
end;
$BODY$
LANGUAGE plpgsql VOLATILE
COST 100;


