system cat ~/copy.txt
