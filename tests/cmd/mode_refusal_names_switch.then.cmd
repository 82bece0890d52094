current 1
