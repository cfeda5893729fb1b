CREATE OR REPLACE FUNCTION kxq_char(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT regexp_replace(CASE WHEN strpos(v::text, '.') > 0 THEN rtrim(rtrim(v::text, '0'), '.') ELSE v::text END, '^(-?)0\.', '\1.') $kxq$;
CREATE OR REPLACE FUNCTION kxq_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT NULLIF(v, '') $kxq$;
CREATE OR REPLACE FUNCTION kxq_char(v timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v::text $kxq$;
CREATE OR REPLACE FUNCTION kxq_char(v bpchar) RETURNS text LANGUAGE sql IMMUTABLE AS $kxq$ SELECT CASE WHEN v IS NOT NULL THEN concat(v) END $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v smallint) RETURNS smallint LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;
CREATE OR REPLACE FUNCTION kxq_num(v text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $kxq$ SELECT (CASE WHEN v ~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN v ELSE 'invalid number: ' || v END)::numeric $kxq$;
BEGIN 
v_text := NULLIF(coalesce(kxq_char(v_nr),'') || '/' || coalesce(kxq_char(v_an),''), '');
v_text := NULLIF('Nr. ' || coalesce(kxq_char(v_nr),'') || ' din ' || coalesce(To_Char(v_data,'dd.mm.yyyy'),''), '');
IF kxq_num(v_nr) IN (1, 2) AND kxq_num(v_an) NOT IN (3)
THEN  
v_nr := -  v_nr;
END IF;
IF v_text NOT LIKE 'x%' OR kxq_num(v_nr) NOT BETWEEN 1 AND 5 OR v_text IS NOT NULL 
THEN  
v_nr := CASE 
 WHEN  kxq_num(v_nr) > 1 THEN 1
 ELSE 2
 END ;
END IF;
v_nr := CASE  WHEN  v_an IS NOT DISTINCT FROM 1 THEN 10 WHEN  v_an IS NOT DISTINCT FROM 2 THEN 20 ELSE  0 END ;
END; 
