display
[]
SELECT count(*) FROM outbox