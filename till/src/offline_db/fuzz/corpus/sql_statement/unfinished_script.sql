execute
[]
INSERT INTO cache_meta VALUES ('a', 'b', 1, 1, NULL); INSERT INTO nowhere VALUES (1)