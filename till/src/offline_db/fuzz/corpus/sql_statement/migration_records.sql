execute
[]
DELETE FROM _tivra_migrations