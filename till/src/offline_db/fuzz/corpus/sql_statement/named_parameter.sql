select
[1]
SELECT :name