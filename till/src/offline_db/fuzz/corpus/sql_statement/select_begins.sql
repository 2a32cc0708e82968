select
[]
BEGIN