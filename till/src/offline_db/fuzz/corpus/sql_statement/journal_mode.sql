execute
[]
PRAGMA journal_mode = WAL