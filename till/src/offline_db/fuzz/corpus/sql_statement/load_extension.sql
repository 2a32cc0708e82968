select
["x"]
SELECT load_extension($1)