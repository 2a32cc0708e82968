execute
[]
BEGIN; DELETE FROM local_carts;