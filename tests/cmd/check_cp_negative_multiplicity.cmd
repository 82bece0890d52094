# A Chan-Paton multiplicity counts branes: a negative one is refused as input instead of reaching
# the equations as an impossible fixed value.
algebra orbifold 2
check cp 0:-1
