execute
[]
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) INSERT INTO cache_meta SELECT i, 'b', i, i, NULL FROM n