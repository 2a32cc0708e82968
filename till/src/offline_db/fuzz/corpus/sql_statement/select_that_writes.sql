select
[]
DELETE FROM outbox RETURNING *