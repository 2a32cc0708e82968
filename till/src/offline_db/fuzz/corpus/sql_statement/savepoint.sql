execute
[]
SAVEPOINT a; INSERT INTO cache_meta VALUES ('x', 'b', 1, 1, NULL); RELEASE a;