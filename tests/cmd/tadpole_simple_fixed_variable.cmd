# Few-brane solutions where a row of its own fixes one variable and the others share a row.
# sp(8) level 1, orientifold 0: x0 + x2 = 512 and x1 = 512. By hand: no single variable; the
# pairs {0,1} and {1,2}, one solution each; the triple x2 = 1..511 with x0 = 512 - x2, 511; 513 in
# all, which the full solve finds too. With three branes on two rows the growing search stops.
# su(2) level 4 x su(3) level 1, orientifold 0: x0 + 2 x2 + 2 x3 = 1024 and x1 = 1024. By hand:
# pairs {0,1}, {1,2}, {1,3}: 3; triples {0,1,2}, {0,1,3} (x0 = 1024 - 2x, x = 1..511) and
# {1,2,3} (x2 + x3 = 512): 3 x 511 = 1533. The ".fbd" lines carry the same counts.
set OutputDir ~/out
algebra c 4 1
select orientifold 0
file ~/c4.txt
terminal off
browse tadpole equations
solve tadpole simple
file off
terminal on
system grep -A1 -E "^(Eqn [01]$)" ~/c4.txt
system grep -E "^(Trying|Number of sol|Solution explosion|Total number)" ~/c4.txt
set Tadpole completeness 1
solve tadpole
tensor
g a 1 4
g a 2 1
compute spectrum
select orientifold 0
file ~/su2su3.txt
terminal off
browse tadpole equations
solve tadpole simple 2
solve tadpole simple 3
file off
terminal on
system grep -A1 -E "^(Eqn [01]$)" ~/su2su3.txt
system grep -E "^(Number of sol|Total number)" ~/su2su3.txt
system cat ~/out/*/*.fbd
