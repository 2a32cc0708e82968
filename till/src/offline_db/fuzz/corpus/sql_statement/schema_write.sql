execute
[]
DROP TABLE outbox