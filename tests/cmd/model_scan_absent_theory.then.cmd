system ls z.*
