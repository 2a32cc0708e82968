display
[]
SELECT * FROM cached_customers_search