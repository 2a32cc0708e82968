execute
[]
COMMIT