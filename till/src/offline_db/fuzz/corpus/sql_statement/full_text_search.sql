execute
["tea"]
INSERT INTO cached_products_search (rowid, search_text) VALUES (1, $1)