# Types are the bases 0 to 7 and their Pati-Salam versions 10 to 17; 18 is refused.
tensor
g d 8 1
current 1
set Super on
compute spectrum
search sm_solution 0 18
