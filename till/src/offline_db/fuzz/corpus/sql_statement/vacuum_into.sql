execute
[]
VACUUM INTO '/tmp/copy.db'