# "single" returns to the building block loaded last; a fresh start has loaded none, not even when
# a product was built since, so there is no block to return to. Once "algebra" loaded one, "single"
# comes back to it after a product.
build cy 33333
single
algebra a 1 4
build cy 33333
single
