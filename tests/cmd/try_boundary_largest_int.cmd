# A range that ends at the largest int is run up to it and no further.
algebra a 1 10
select exceptional_invariant
try boundary 1,0,0,0,0,0,0,0,0,0,2147483647
try boundary 1,0,0,0,0,0,0,0,0,0,2147483645:2147483647
