execute
[]
