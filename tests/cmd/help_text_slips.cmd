help search boundaries
help Intersect
help set present right
help get twist
help check CP
help branescan
help set
