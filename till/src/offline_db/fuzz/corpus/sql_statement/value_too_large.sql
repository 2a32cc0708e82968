select
[]
SELECT zeroblob(100000000)