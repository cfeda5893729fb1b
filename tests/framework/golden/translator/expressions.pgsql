BEGIN 
v_text := coalesce((v_nr)::text,'') || '/' || coalesce((v_an)::text,'');
v_text := 'Nr. ' || coalesce((v_nr)::text,'') || ' din ' || coalesce(To_Char(v_data,'dd.mm.yyyy'),'');
IF v_nr IN (1, 2) AND v_an NOT IN (3)
THEN  
v_nr := -  v_nr;
END IF;
IF v_text NOT LIKE 'x%' OR v_nr NOT BETWEEN 1 AND 5 OR v_text IS NOT NULL 
THEN  
v_nr := CASE 
 WHEN  v_nr > 1 THEN 1
 ELSE 2
 END ;
END IF;
v_nr := CASE  WHEN  v_an IS NOT DISTINCT FROM 1 THEN 10 WHEN  v_an IS NOT DISTINCT FROM 2 THEN 20 ELSE  0 END ;
END; 
