SELECT COUNT(*) FROM a, b WHERE a.id = b.id (+) AND b.x (+) > 1;
