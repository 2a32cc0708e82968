execute
["p1","b1","Tea","drinks","tea","{}"]
INSERT INTO cached_products (id, business_id, name, category, search_blob, payload) VALUES ($1, $2, $3, $4, $5, $6)