# The orientifolds of an exceptional invariant (E7 of su(2) at level 16) are not listed: they come
# from the Klein bottle and Moebius searches, which both the list and the choice of a number say.
algebra a 1 16
select exceptional_invariant
browse orientifolds
select orientifold 0
