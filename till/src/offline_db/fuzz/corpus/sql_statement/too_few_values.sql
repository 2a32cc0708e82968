select
[1]
SELECT $1, $2