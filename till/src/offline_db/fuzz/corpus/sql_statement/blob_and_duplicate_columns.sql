select
[]
SELECT x'00ff' AS a, 1 AS a, NULL AS b, 2.5 AS c