display
[]
SELECT terminal_id, business_id FROM terminal_identity WHERE id = 1