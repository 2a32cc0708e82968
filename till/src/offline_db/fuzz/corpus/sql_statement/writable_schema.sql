execute
[]
PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = '' WHERE name = 'outbox'