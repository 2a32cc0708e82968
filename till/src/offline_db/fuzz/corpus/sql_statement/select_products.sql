select
["b1"]
SELECT id, name, payload FROM cached_products WHERE business_id = $1 ORDER BY name LIMIT 50