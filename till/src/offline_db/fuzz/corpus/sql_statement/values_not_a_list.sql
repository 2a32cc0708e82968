select
{"a":1}
SELECT $1