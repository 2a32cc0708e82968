select
[]
ÿþ not sql at all