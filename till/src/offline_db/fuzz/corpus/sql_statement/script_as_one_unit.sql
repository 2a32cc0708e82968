execute
[]
INSERT INTO cache_meta VALUES ('products', 'b1', 1, 0, NULL); INSERT INTO cache_meta VALUES ('products', 'b1', 2, 0, NULL);